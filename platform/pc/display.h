// The emulated PC's display as code outside the platform reads it: the text cells and the
// cursor, the palette, and the frame timing. How the chips get there stays in their files.
#pragma once

#include <cstdint>

#include "platform/console.h"

// --- The colour text adapter's state ---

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
  return &s.cells[CellOffset(column, row)];
}
inline const uint8_t* CellAt(const TextScreen& s, uint8_t column, uint8_t row) {
  return &s.cells[CellOffset(column, row)];
}
inline bool CursorHidden(const TextScreen& s) {
  return (s.cursorStart & 0x20) != 0;
}
// The cursor as the CRT controller draws it: nothing when bit 5 of the start line is set or
// the start line lies below the end line.
inline bool CursorDrawn(uint8_t cursorStart, uint8_t cursorEnd) {
  return (cursorStart & 0x20) == 0 && (cursorStart & 0x1F) <= (cursorEnd & 0x1F);
}

// --- The palette: the VGA DAC's 256 entries, and which of them the text colours show ---

struct VgaDac {
  uint8_t rgb[256][3];  // 0..63 each
  uint8_t readIndex;    // entry the next data read returns
  uint8_t readPhase;    // 0 red, 1 green, 2 blue
  uint8_t writeIndex;
  uint8_t writePhase;
  uint8_t pending[3];   // components written so far to writeIndex
  uint32_t generation;  // counts completed entry writes, so a presenter sees a change
};

// The palette a VGA has in 80 x 25 colour text mode after power-on.
void ResetVgaDac(VgaDac& dac);

// A 6-bit DAC component as an 8-bit colour value: round(v * 255 / 63).
constexpr uint8_t DacToEightBits(uint8_t v) {
  return static_cast<uint8_t>((v * 85 + 10) / 21);
}

// Text colour 0..15 through the attribute controller's power-on palette registers:
// 0-5 stay, 6 is entry 20, 7 stays, 8-15 are entries 56-63.
uint8_t DacEntryOfTextColour(uint8_t colour);

// --- Frame timing: 70 frames a second in 80 x 25 text mode, each starting with a short
// vertical retrace (input status port bit 3) ---

constexpr uint64_t kFrameNs = 1000000000ull / 70;    // 14.29 ms
constexpr uint64_t kRetraceNs = kFrameNs * 2 / 449;  // two of 449 scan lines

inline bool InVerticalRetrace(uint64_t nowNs) {
  return nowNs % kFrameNs < kRetraceNs;
}
inline uint64_t NextRetraceStart(uint64_t nowNs) {
  return (nowNs / kFrameNs + 1) * kFrameNs;
}
