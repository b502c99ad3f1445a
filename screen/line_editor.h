// The one-line edit field: a text shown in a row of fill cells, edited in place with
// insert/overwrite typing, Backspace, Del and cursor keys, until an exit key is pressed.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "screen/exit_key_set.h"
#include "screen/screen_layout.h"

// Draws the field, width cells of its fill character in the fill colour with text over them
// in the text colour, all on its background, and edits text until a key in exitKeys arrives;
// returns that key's code (an extended key's second code). Starts in insert mode; sets the
// cursor shape only on Ins. The caller keeps column + width - 1 <= 80, text at most 253
// characters and column + its length <= 255.
uint8_t EditLine(const EditField& field, const ExitKeySet& exitKeys, Text& text);
