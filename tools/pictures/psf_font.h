// Console fonts in the PSF formats (versions 1 and 2, gzip-compressed or not): the 8 x 16
// glyph of every code page 437 character, for drawing the PC's text screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/common/result.h"

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// Row r of glyph c; bit 7 is the leftmost pixel.
using CodePageFont = std::array<std::array<uint8_t, kGlyphHeight>, 256>;

// Debian's VGA font with code page 437's glyphs (package console-data).
extern const char kDefaultFontPath[];

// The font's glyphs for codes 0..255. A font with a Unicode table is looked up by each
// code's glyph; one without is taken in code order. Fonts that are not 8 x 16, or that lack
// a glyph of code page 437, are an error.
Result<CodePageFont> ReadCodePageFont(const std::string& path);
