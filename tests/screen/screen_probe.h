// Reading the test machine's text screen in the screen tests: characters and attributes of
// a run of cells as strings, and a whole screen painted in one cell.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/text_screen.h"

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
