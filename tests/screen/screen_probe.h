// Reading the test machine's text screen in the screen tests: characters and attributes of
// a run of cells as strings, and a whole screen painted in one cell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/pc/display.h"
#include "platform/pc/machine.h"

// The characters of columns first..last of row.
inline std::string ScreenChars(uint8_t row, uint8_t first, uint8_t last) {
  std::string s;
  for (unsigned c = first; c <= last; ++c) s += static_cast<char>(CellAt(ThePc.screen, c, row)[0]);
  return s;
}

// The attribute bytes of columns first..last of row.
inline std::string ScreenAttributes(uint8_t row, uint8_t first, uint8_t last) {
  std::string s;
  for (unsigned c = first; c <= last; ++c) s += static_cast<char>(CellAt(ThePc.screen, c, row)[1]);
  return s;
}

inline uint8_t CharAt(uint8_t column, uint8_t row) {
  return CellAt(ThePc.screen, column, row)[0];
}
inline uint8_t AttributeAt(uint8_t column, uint8_t row) {
  return CellAt(ThePc.screen, column, row)[1];
}

// Every cell the same, so that a test can see which cells a writer touched.
inline void PaintScreen(uint8_t ch, uint8_t attribute) {
  for (unsigned i = 0; i < kTextBufferBytes; i += 2) {
    ThePc.screen.cells[i] = ch;
    ThePc.screen.cells[i + 1] = attribute;
  }
}

// A row of n copies of one byte, for comparing with ScreenChars or ScreenAttributes.
inline std::string Run(unsigned n, uint8_t byte) {
  return std::string(n, static_cast<char>(byte));
}

// The cells (up to ten) where the screen differs from expected, a 4000-byte image, as
// "column,row char/attr (expected char/attr)"; empty when they agree. Cells for which
// skip is true are not compared.
inline std::string CellDifferences(const uint8_t* expected,
                                   const std::function<bool(unsigned, unsigned)>& skip = {}) {
  std::string out;
  int shown = 0;
  for (unsigned row = 1; row <= kScreenRows; ++row)
    for (unsigned column = 1; column <= kScreenColumns; ++column) {
      if (skip && skip(column, row)) continue;
      const uint8_t* want = &expected[((row - 1) * kScreenColumns + column - 1) * 2];
      const uint8_t* got = CellAt(ThePc.screen, column, row);
      if (got[0] == want[0] && got[1] == want[1]) continue;
      if (shown++ == 10) return out + " ...";
      char line[80];
      std::snprintf(line, sizeof line, " %u,%u %u/%02Xh (expected %u/%02Xh)", column, row, got[0],
                    got[1], want[0], want[1]);
      out += line;
    }
  return out;
}
