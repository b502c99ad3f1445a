// The emulated colour text adapter's state: 80 x 25 cells of text memory, the cursor,
// the console's current attribute, the cursor shape and the video mode.
#pragma once

#include <cstdint>

#include "platform/console.h"

struct TextScreen {
  uint8_t cells[kTextBufferBytes];  // row-major, character then attribute
  uint8_t cursorColumn;             // 1..80
  uint8_t cursorRow;                // 1..25
  uint8_t attribute;                // the console's current attribute
  uint8_t cursorStart;              // scan lines; bit 5 of start hides the cursor
  uint8_t cursorEnd;
  uint8_t videoMode;  // BIOS mode number
};

// Power-on state: mode 3, every cell a space in 07h, cursor (1, 1), underline shape 6-7.
void ResetTextScreen(TextScreen& screen);

inline uint8_t* CellAt(TextScreen& s, uint8_t column, uint8_t row) {
  return &s.cells[((row - 1) * kScreenColumns + (column - 1)) * 2];
}
inline bool CursorHidden(const TextScreen& s) {
  return (s.cursorStart & 0x20) != 0;
}
// The cursor as the CRT controller draws it: nothing when bit 5 of the start line is set or
// the start line lies below the end line.
inline bool CursorDrawn(uint8_t cursorStart, uint8_t cursorEnd) {
  return (cursorStart & 0x20) == 0 && (cursorStart & 0x1F) <= (cursorEnd & 0x1F);
}
