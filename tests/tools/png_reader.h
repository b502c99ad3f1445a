// Reading a PNG back (libpng's simplified API) as RGB pixels.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

// Pixels are packed row by row, three bytes each. A file that cannot be opened leaves the size 0
// and no pixels, so Pixel must not be called then.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb Pixel(int x, int y) const {
    // With width 10, pixel (2,1) starts at (1 * 10 + 2) * 3 = 36. The range is not checked.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

inline Png ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return png;
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it. libpng then converts to RGB.
  image.format = PNG_FORMAT_RGB;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr))
    ADD_FAILURE() << "cannot decode " << path;
  return png;
}
