// The PC's text screen as pixels: 80 x 25 cells of an 8 x 16 font in the VGA text palette,
// 640 x 400 like the VGA's 80 x 25 mode.
#pragma once

#include <vector>

#include "platform/pc/display.h"
#include "tools/pictures/png_file.h"
#include "tools/pictures/psf_font.h"

constexpr int kScreenWidthPixels = 80 * kGlyphWidth;
constexpr int kScreenHeightPixels = 25 * kGlyphHeight;

// The VGA's two blinks at one moment: blinking cells show their glyph while cellsLit, only
// their background otherwise; the cursor shows while cursorLit.
struct BlinkPhase {
  bool cellsLit = true;
  bool cursorLit = true;
  bool operator==(const BlinkPhase&) const = default;
};

// The text colour (0..15) of every pixel, rows top first, in that blink phase. The cursor,
// unless hidden, is drawn in the foreground colour of the cell it stands on, its scan lines
// scaled to the 16-line cell.
std::vector<uint8_t> RenderTextColours(const TextScreen& screen, const CodePageFont& font,
                                       BlinkPhase phase);

// The screen in the power-on palette, blinking cells and the cursor in their lit phase.
RgbImage RenderTextScreen(const TextScreen& screen, const CodePageFont& font);

// The colour the VGA shows for text colour 0..15 after power-on.
struct Rgb8 {
  uint8_t red, green, blue;
};
Rgb8 TextColourRgb(uint8_t colour);
