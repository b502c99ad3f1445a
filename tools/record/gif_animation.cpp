// Pictures are compared in RGB with what the GIF shows so far, since a palette change alone
// (a fade) changes what the same pixels look like. Pictures that look the same as the one
// before join it.
#include "tools/record/gif_animation.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/pc/display.h"
#include "tools/pictures/screen_render.h"
#include "tools/record/frame_timing.h"

namespace {

// Turns a recording's timed pictures into the bytes of one GIF. GifOfRecording renders each
// picture and holds it back as pending until one that looks different arrives, so the delays of
// equal neighbours add up before anything is written. The writer keeps the RGB canvas a viewer
// would have at that point and stores just the rectangle that differs from it. Start comes before
// the first Put and Finish after the last; the first giflib error is kept, later images are then
// skipped, and the caller looks at it once at the end.
constexpr int kColours = 16;
constexpr int kTransparent = 16;  // the entry after the 16 text colours
// The 16 text colours and the transparent entry make 17, one more than a table of 16 can hold.
constexpr int kTableSize = 32;    // a GIF colour table has a power of two entries
// The delay field of a GIF is 16 bits wide, so Put splits a longer delay.
constexpr int kLongestDelayCs = 65535;
constexpr size_t kPixels = static_cast<size_t>(kScreenWidthPixels) * kScreenHeightPixels;

using Palette = std::array<Rgb8, kColours>;

struct Picture {
  // Row after row from the top, kPixels in all; each must be below kColours, since it indexes the
  // palette unchecked.
  std::vector<uint8_t> colours;  // text colour of each pixel
  Palette palette;
  int delayCs;
};

Palette PaletteOf(const ScreenSnapshot& snapshot) {
  Palette palette;
  for (int c = 0; c < kColours; ++c)
    palette[c] = Rgb8{DacToEightBits(snapshot.dac[c][0]), DacToEightBits(snapshot.dac[c][1]),
                      DacToEightBits(snapshot.dac[c][2])};
  return palette;
}

// The top byte stays zero: red 0xAA, green 0x55 and blue 0 give 0x00AA5500. The canvas starts as
// 0xFFFFFFFF, which no packed colour equals, so the first picture is stored whole.
uint32_t Packed(Rgb8 c) {
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// UserData is the vector given to EGifOpen, which must outlive the writer. giflib takes a returned
// count other than the one it passed as a write error.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

class GifWriter {
 public:
  explicit GifWriter(std::vector<uint8_t>& out) : canvas_(kPixels, 0xFFFFFFFF) {
    int error = 0;
    gif_ = EGifOpen(&out, WriteToVector, &error);
    if (gif_ == nullptr) Failed(error);
  }
  ~GifWriter() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void Start() {
    if (!ok()) return;
    // Extensions need GIF89a, and the version goes out with the screen descriptor, so it is set
    // first.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, kScreenWidthPixels, kScreenHeightPixels, 8, 0, nullptr) ==
        GIF_ERROR)
      return Failed(gif_->Error);
    // Loop forever.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      return Failed(gif_->Error);
  }

  void Put(const Picture& picture) {
    int delay = picture.delayCs;
    bool first = true;
    // A delay of 150000 goes out as 65535, 65535 and 18930: the picture once, then images that
    // change nothing. The test stands at the end so that a picture with no delay is still stored.
    do {
      const int part = delay > kLongestDelayCs ? kLongestDelayCs : delay;
      if (first)
        PutChange(picture, part);
      else
        PutNothing(part);
      first = false;
      delay -= part;
    } while (delay > 0 && ok());
  }

  void Finish() {
    if (gif_ == nullptr) return;
    int error = 0;
    if (EGifCloseFile(gif_, &error) == GIF_ERROR && ok()) Failed(error);
    // Cleared even when closing failed, so that the destructor does not close the same file again.
    gif_ = nullptr;
  }

 private:
  void Failed(int code) {
    if (error_.empty()) error_ = std::string("giflib: ") + GifErrorString(code);
  }

  // The rectangle of pixels whose colour changes, stored with the rest of it transparent.
  void PutChange(const Picture& picture, int delayCs) {
    int left = kScreenWidthPixels, top = kScreenHeightPixels, right = -1, bottom = -1;
    std::vector<uint32_t> shown(kPixels);
    for (int y = 0; y < kScreenHeightPixels; ++y)
      for (int x = 0; x < kScreenWidthPixels; ++x) {
        const size_t i = static_cast<size_t>(y) * kScreenWidthPixels + x;
        shown[i] = Packed(picture.palette[picture.colours[i]]);
        // Compared as RGB, not as colour numbers: a pixel that moves to another number of the same
        // look counts as unchanged.
        if (shown[i] == canvas_[i]) continue;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    if (right < 0) return PutNothing(delayCs);
    const int width = right - left + 1, height = bottom - top + 1;
    std::vector<GifPixelType> indices(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(top + y) * kScreenWidthPixels + left + x;
        // The canvas is brought up to date only after this comparison; the other way round, every
        // pixel would come out transparent.
        indices[static_cast<size_t>(y) * width + x] =
            shown[i] == canvas_[i] ? kTransparent : picture.colours[i];
        canvas_[i] = shown[i];
      }
    GifColorType table[kTableSize] = {};
    for (int c = 0; c < kColours; ++c)
      table[c] =
          GifColorType{picture.palette[c].red, picture.palette[c].green, picture.palette[c].blue};
    PutImage(left, top, width, height, table, indices, delayCs);
  }

  // A picture that changes nothing: one transparent pixel, to carry a delay.
  void PutNothing(int delayCs) {
    GifColorType table[kTableSize] = {};
    std::vector<GifPixelType> indices(1, kTransparent);
    PutImage(0, 0, 1, 1, table, indices, delayCs);
  }

  void PutImage(int left, int top, int width, int height, const GifColorType* table,
                std::vector<GifPixelType>& indices, int delayCs) {
    if (!ok()) return;
    // Each image is left in place for the next one to draw over. Both canvas_ and the transparent
    // pixels rely on that.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delayCs, kTransparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
      return Failed(gif_->Error);
    ColorMapObject* map = GifMakeMapObject(kTableSize, table);
    if (map == nullptr) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    const bool described =
        EGifPutImageDesc(gif_, left, top, width, height, false, map) != GIF_ERROR;
    // giflib keeps its own copy of the map, so it is freed here whether or not the descriptor was
    // written.
    GifFreeMapObject(map);
    if (!described) return Failed(gif_->Error);
    for (int y = 0; y < height; ++y)
      if (EGifPutLine(gif_, &indices[static_cast<size_t>(y) * width], width) == GIF_ERROR)
        return Failed(gif_->Error);
  }

  GifFileType* gif_ = nullptr;
  std::vector<uint32_t> canvas_;  // what the GIF shows so far; no colour to start with
  std::string error_;
};

}  // namespace

// The DAC colours are left behind: rendering gives colour numbers, and PaletteOf takes the palette
// from the snapshot separately.
TextScreen TextScreenOf(const ScreenSnapshot& snapshot) {
  TextScreen screen;
  ResetTextScreen(screen);
  std::memcpy(screen.cells, snapshot.cells, sizeof screen.cells);
  screen.cursorColumn = snapshot.cursorColumn;
  screen.cursorRow = snapshot.cursorRow;
  screen.cursorStart = snapshot.cursorStart;
  screen.cursorEnd = snapshot.cursorEnd;
  return screen;
}

Result<std::vector<uint8_t>> GifOfRecording(const ScreenRecording& recording,
                                            const CodePageFont& font) {
  std::vector<uint8_t> bytes;
  GifWriter writer(bytes);
  writer.Start();
  Picture pending{{}, {}, 0};
  bool havePending = false;
  for (const TimedPicture& timed : TimedPictures(recording)) {
    const ScreenSnapshot& snapshot = recording.samples[timed.sample].screen;
    Picture picture{RenderTextColours(TextScreenOf(snapshot), font, timed.phase),
                    PaletteOf(snapshot), timed.delayCs};
    if (havePending) {
      bool same = true;
      for (size_t i = 0; i < kPixels && same; ++i)
        same = Packed(picture.palette[picture.colours[i]]) ==
               Packed(pending.palette[pending.colours[i]]);
      if (same) {
        pending.delayCs += picture.delayCs;
        continue;
      }
      writer.Put(pending);
    }
    pending = std::move(picture);
    havePending = true;
  }
  if (havePending) writer.Put(pending);
  // Closing writes the GIF's trailer into bytes and may itself fail, so it comes before the error
  // check and the return. A recording without pictures still gets its header and trailer.
  writer.Finish();
  if (!writer.ok()) return Fail(writer.error());
  return bytes;
}
