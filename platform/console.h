// The PC console as the installer uses it: a cursor and a current attribute over the
// 80 x 25 colour text screen, BIOS keyboard input, the cursor shape and text memory.
#pragma once

#include <cstdint>

#include "platform/text.h"

constexpr uint8_t kScreenColumns = 80;
constexpr uint8_t kScreenRows = 25;
constexpr unsigned kTextBufferBytes = 4000;  // 25 rows of 80 (character, attribute) cells

// The byte offset of the cell at (column 1..80, row 1..25) in text memory: row-major, its
// character then its attribute.
constexpr unsigned CellOffset(uint8_t column, uint8_t row) {
  return ((row - 1u) * kScreenColumns + (column - 1u)) * 2u;
}

// At program start: keeps a text mode already set, else sets 80 x 25 colour text;
// the current attribute becomes that of the cell under the cursor, blink cleared.
void ConsoleStart();

// Colour c below 16 clears the blink bit; above 15 sets it and uses c AND 0Fh.
void SetForeground(uint8_t c);
// Uses the low three bits of c.
void SetBackground(uint8_t c);

// Moves the cursor to (column 1..80, row 1..25); any other value does nothing.
void PlaceCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

// Writes at the cursor in the current attribute, moving it on, wrapping and scrolling.
// 7, 8, 10 and 13 are controls; every other code is drawn as its glyph.
void WriteText(TextView text);
void WriteText(uint8_t ch);
void WriteLineBreak();  // 13, 10
// Every cell a space in the current attribute; cursor to (1, 1).
void ClearScreen();

// True when TakeKey would return at once; consumes nothing.
bool KeyReady();
// Waits for a key. A key without a character code gives 0, then its scan code.
uint8_t TakeKey();

// BIOS INT 10h function 01h: cursor from scan line start to end; start bit 5 hides it.
void SetCursorLines(uint8_t start, uint8_t end);

// The colour text memory (segment B800h): 4000 bytes, each cell its character then its
// attribute. Stores here move neither the cursor nor the current attribute.
uint8_t* TextBuffer();
