// Reading an animated GIF back with giflib, as a browser shows it: each picture's delay,
// rectangle and colour table, and the whole screen as it stands after any picture.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct GifPicture {
  int delayCs;
  int startCs;  // the delays of the pictures before it
  int left, top, width, height;
  std::vector<uint32_t> table;  // 0xRRGGBB
  int transparent;              // -1: none
  int disposal;
};

class GifPictures {
 public:
  explicit GifPictures(const std::string& path) {
    int error = 0;
    gif_ = DGifOpenFileName(path.c_str(), &error);
    if (gif_ == nullptr) {
      ADD_FAILURE() << "cannot open " << path << ": " << GifErrorString(error);
      return;
    }
    if (DGifSlurp(gif_) != GIF_OK) {
      ADD_FAILURE() << "cannot decode " << path << ": " << GifErrorString(gif_->Error);
      return;
    }
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    int startCs = 0;
    for (int i = 0; i < gif_->ImageCount; ++i) {
      const SavedImage& image = gif_->SavedImages[i];
      GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(gif_, i, &control);
      GifPicture picture{control.DelayTime,
                         startCs,
                         image.ImageDesc.Left,
                         image.ImageDesc.Top,
                         image.ImageDesc.Width,
                         image.ImageDesc.Height,
                         {},
                         control.TransparentColor,
                         control.DisposalMode};
      const ColorMapObject* map =
          image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif_->SColorMap;
      if (map != nullptr)
        for (int c = 0; c < map->ColorCount; ++c)
          picture.table.push_back((uint32_t{map->Colors[c].Red} << 16) |
                                  (uint32_t{map->Colors[c].Green} << 8) | map->Colors[c].Blue);
      startCs += picture.delayCs;
      pictures_.push_back(picture);
    }
  }
  ~GifPictures() {
    if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
  }
  GifPictures(const GifPictures&) = delete;
  GifPictures& operator=(const GifPictures&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<GifPicture>& Pictures() const { return pictures_; }
  int TotalCs() const {
    return pictures_.empty() ? 0 : pictures_.back().startCs + pictures_.back().delayCs;
  }
  // The picture on screen at that moment (the last one from its end on).
  size_t PictureAt(int cs) const {
    for (size_t i = 0; i < pictures_.size(); ++i)
      if (cs < pictures_[i].startCs + pictures_[i].delayCs) return i;
    return pictures_.size() - 1;
  }

  // The screen once picture i is drawn (every picture so far left in place).
  std::vector<uint32_t> ScreenAfter(size_t i) const {
    std::vector<uint32_t> screen(static_cast<size_t>(width_) * height_, 0);
    for (size_t k = 0; k <= i && k < pictures_.size(); ++k) {
      const GifPicture& p = pictures_[k];
      const GifByteType* bits = gif_->SavedImages[k].RasterBits;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          const int index = bits[y * p.width + x];
          if (index == p.transparent) continue;
          screen[static_cast<size_t>(p.top + y) * width_ + p.left + x] = p.table.at(index);
        }
    }
    return screen;
  }

 private:
  GifFileType* gif_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<GifPicture> pictures_;
};
