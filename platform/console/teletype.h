// The console rules that the real PC and the emulated one share: the BIOS teletype's
// controls, wrapping and scrolling, the attribute arithmetic and which modes are text.
#pragma once

#include <cstdint>

// --- Supplied by each console ---

// Stores ch at (column, row) in the current attribute.
void StoreGlyph(uint8_t column, uint8_t row, uint8_t ch);
// Moves the screen up a row; the bottom row becomes spaces in the current attribute.
void ScrollUpOneRow();

// --- Shared ---

// Writes ch at the cursor (column 1..80, row 1..25) and moves the cursor on: 7 is ignored,
// 8 steps back within the row, 10 goes down a row, 13 to column 1, and every other code is
// a glyph. Past column 80 the cursor wraps; past row 25 the screen scrolls.
void TeletypeWrite(uint8_t& column, uint8_t& row, uint8_t ch);
// 13 then 10: column 1 of the next row, scrolling past row 25.
void TeletypeLineBreak(uint8_t& column, uint8_t& row);
// "^C" on a line of its own, as DOS echoes a Ctrl-Break.
void TeletypeEchoBreak(uint8_t& column, uint8_t& row);

// The attribute after SetForeground(c): above 15 sets the blink bit and uses c AND 0Fh.
uint8_t WithForeground(uint8_t attribute, uint8_t c);
// The attribute after SetBackground(c): the low three bits of c.
uint8_t WithBackground(uint8_t attribute, uint8_t c);
// The current attribute a console starts with: that of the cell under the cursor, no blink.
uint8_t StartAttribute(uint8_t underCursor);

// True for the BIOS text modes (0..3 and 7); any other mode is switched to 80 x 25 colour.
bool IsTextMode(uint8_t mode);
// True for a cell of the 80 x 25 screen.
bool OnScreen(uint8_t column, uint8_t row);
