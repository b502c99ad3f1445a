// The one-line edit field: a text shown in a row of fill cells, edited in place with
// insert/overwrite typing, Backspace, Del and cursor keys, until an exit key is pressed.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "screen/exit_key_set.h"

// Draws the field at (column, row), width cells of fillChar in fillColour with text over
// them in textColour, all on background, and edits text until a key in exitKeys arrives;
// returns that key's code (an extended key's second code). Starts in insert mode; sets the
// cursor shape only on Ins. The caller keeps column + width - 1 <= 80, text at most 253
// characters and column + its length <= 255.
uint8_t EditLine(uint8_t column, uint8_t row, uint8_t width, uint8_t fillColour, uint8_t textColour,
                 uint8_t background, uint8_t fillChar, const ExitKeySet& exitKeys, Text& text);
