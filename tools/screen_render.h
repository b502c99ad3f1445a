// The PC's text screen as pixels: 80 x 25 cells of an 8 x 16 font in the VGA text palette,
// 640 x 400 like the VGA's 80 x 25 mode.
#pragma once

#include "platform/pc/text_screen.h"
#include "tools/png_file.h"
#include "tools/psf_font.h"

constexpr int kScreenWidthPixels = 80 * kGlyphWidth;
constexpr int kScreenHeightPixels = 25 * kGlyphHeight;

// A blinking cell is drawn in its visible phase; the cursor, unless hidden, is drawn in the
// foreground colour of the cell it stands on, its scan lines scaled to the 16-line cell.
RgbImage RenderTextScreen(const TextScreen& screen, const CodePageFont& font);

// The colour the VGA shows for text colour 0..15 after power-on.
struct Rgb8 {
  uint8_t red, green, blue;
};
Rgb8 TextColourRgb(uint8_t colour);
