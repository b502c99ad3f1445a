// Colours come from the emulated VGA's own power-on DAC and attribute mapping, the same
// model the installer's terminal presenter draws from.
#include "tools/screen_render.h"

#include "platform/pc/vga_dac.h"

Rgb8 TextColourRgb(uint8_t colour) {
  static const VgaDac dac = [] {
    VgaDac d;
    ResetVgaDac(d);
    return d;
  }();
  const uint8_t* rgb = dac.rgb[DacEntryOfTextColour(colour & 0x0F)];
  return Rgb8{DacToEightBits(rgb[0]), DacToEightBits(rgb[1]), DacToEightBits(rgb[2])};
}

RgbImage RenderTextScreen(const TextScreen& screen, const CodePageFont& font) {
  RgbImage image{kScreenWidthPixels, kScreenHeightPixels, {}};
  image.pixels.resize(static_cast<size_t>(kScreenWidthPixels) * kScreenHeightPixels * 3);
  auto put = [&](int x, int y, Rgb8 c) {
    uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kScreenWidthPixels + x) * 3];
    p[0] = c.red;
    p[1] = c.green;
    p[2] = c.blue;
  };
  for (int row = 0; row < kScreenRows; ++row)
    for (int column = 0; column < kScreenColumns; ++column) {
      const uint8_t* cell = &screen.cells[(row * kScreenColumns + column) * 2];
      const Rgb8 fg = TextColourRgb(cell[1] & 0x0F);
      const Rgb8 bg = TextColourRgb((cell[1] >> 4) & 0x07);  // bit 7 blinks, it does not brighten
      for (int y = 0; y < kGlyphHeight; ++y) {
        const uint8_t bits = font[cell[0]][static_cast<size_t>(y)];
        for (int x = 0; x < kGlyphWidth; ++x)
          put(column * kGlyphWidth + x, row * kGlyphHeight + y, (bits & (0x80 >> x)) ? fg : bg);
      }
    }
  if (!CursorHidden(screen) && screen.cursorStart <= screen.cursorEnd) {
    const int column = screen.cursorColumn - 1, row = screen.cursorRow - 1;
    const Rgb8 fg = TextColourRgb(screen.cells[(row * kScreenColumns + column) * 2 + 1] & 0x0F);
    // The shapes are set in lines of an 8-line cell; the VGA scales them to its 16 lines.
    const int first = screen.cursorStart * 2, last = screen.cursorEnd * 2 + 1;
    for (int y = first; y <= last && y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        put(column * kGlyphWidth + x, row * kGlyphHeight + y, fg);
  }
  return image;
}
