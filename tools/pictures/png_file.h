// An RGB picture as the bytes of a PNG file (libpng), with no time stamp, so that the same
// pixels give the same file.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/result.h"

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top first, three bytes a pixel
};

Result<std::vector<uint8_t>> PngBytes(const RgbImage& image);
