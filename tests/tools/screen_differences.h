// A terminal's cells against a PC screen image: glyphs, colours in the power-on palette and
// blinking, for the tests that read what the installer or a recording draws on a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset/cp437.h"
#include "tests/support/pty_terminal.h"
#include "tools/pictures/screen_render.h"

inline Rgb Colour(uint8_t textColour) {
  Rgb8 c = TextColourRgb(textColour);
  return Rgb{c.red, c.green, c.blue};
}

// Cells where the terminal shows something else than the screen image: its glyph, colours
// and blinking, as "(column,row)" lines.
inline std::string Differences(const PtyTerminal& terminal, const std::string& screen) {
  std::string differences;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
      const uint8_t ch = static_cast<uint8_t>(screen[at]);
      const uint8_t attribute = static_cast<uint8_t>(screen[at + 1]);
      const TerminalCell cell = terminal.Cell(column, row);
      const bool blank = ch == 0 || ch == ' ' || ch == 255;
      const bool shownBlank = cell.glyph == U' ' || cell.glyph == 0xA0;
      bool same = blank ? shownBlank : cell.glyph == Cp437Glyph(static_cast<uint8_t>(ch));
      same = same && cell.background == Colour((attribute >> 4) & 7);
      same = same && (blank || cell.foreground == Colour(attribute & 15));
      same = same && cell.blink == ((attribute & 0x80) != 0);
      if (!same) differences += "(" + std::to_string(column) + "," + std::to_string(row) + ") ";
    }
  return differences;
}
