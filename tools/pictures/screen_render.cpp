// Colours come from the emulated VGA's own power-on DAC and attribute mapping, the same
// model the installer's terminal presenter draws from.
#include "tools/pictures/screen_render.h"

#include "platform/pc/display.h"

// Turns a text screen into pixels in two steps: RenderTextColours works out a colour number for
// each pixel from the cells, the font and the blink phase, and RenderTextScreen looks each number
// up through TextColourRgb and stores three bytes for it. The DAC is set up once, at the first
// lookup, and then shared.
Rgb8 TextColourRgb(uint8_t colour) {
  static const VgaDac dac = [] {
    VgaDac d;
    ResetVgaDac(d);
    return d;
  }();
  const uint8_t* rgb = dac.rgb[DacEntryOfTextColour(colour & 0x0F)];
  return Rgb8{DacToEightBits(rgb[0]), DacToEightBits(rgb[1]), DacToEightBits(rgb[2])};
}

std::vector<uint8_t> RenderTextColours(const TextScreen& screen, const CodePageFont& font,
                                       BlinkPhase phase) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenWidthPixels) * kScreenHeightPixels);
  auto put = [&](int x, int y, uint8_t colour) {
    pixels[static_cast<size_t>(y) * kScreenWidthPixels + x] = colour;
  };
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const uint8_t* cell = &screen.cells[(row * kScreenColumns + column) * 2];
      const uint8_t bg = (cell[1] >> 4) & 0x07;  // bit 7 blinks, it does not brighten
      // In the unlit phase the glyph takes the background colour and vanishes: 9Eh has background
      // 1 and foreground 14, and unlit both are 1.
      const uint8_t fg = (cell[1] & 0x80) != 0 && !phase.cellsLit ? bg : cell[1] & 0x0F;
      for (int y = 0; y < kGlyphHeight; ++y) {
        const uint8_t bits = font[cell[0]][static_cast<size_t>(y)];
        for (int x = 0; x < kGlyphWidth; ++x)
          put(column * kGlyphWidth + x, row * kGlyphHeight + y, (bits & (0x80 >> x)) ? fg : bg);
      }
    }
  if (phase.cursorLit && CursorDrawn(screen.cursorStart, screen.cursorEnd)) {
    // The cursor position counts from 1, the cell index from 0.
    const int column = screen.cursorColumn - 1, row = screen.cursorRow - 1;
    const uint8_t fg = screen.cells[(row * kScreenColumns + column) * 2 + 1] & 0x0F;
    // The shapes are set in lines of an 8-line cell; the VGA scales them to its 16 lines.
    const int first = (screen.cursorStart & 0x1F) * 2, last = (screen.cursorEnd & 0x1F) * 2 + 1;
    for (int y = first; y <= last && y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        put(column * kGlyphWidth + x, row * kGlyphHeight + y, fg);
  }
  return pixels;
}

RgbImage RenderTextScreen(const TextScreen& screen, const CodePageFont& font) {
  const std::vector<uint8_t> colours = RenderTextColours(screen, font, BlinkPhase{});
  RgbImage image{kScreenWidthPixels, kScreenHeightPixels, {}};
  image.pixels.resize(colours.size() * 3);
  for (size_t i = 0; i < colours.size(); ++i) {
    const Rgb8 c = TextColourRgb(colours[i]);
    image.pixels[i * 3] = c.red;
    image.pixels[i * 3 + 1] = c.green;
    image.pixels[i * 3 + 2] = c.blue;
  }
  return image;
}
