// Installer startup: the console prepared, the cursor hidden, the package separated and
// checked, each phase reported by one highlighted line; and the two small console
// operations the installer uses, SetCursorShape and WriteHighlighted.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "release/release_block.h"

// Cursor shape by type: 0 full block, 1 underline, 2 hidden, 3 lower half block. Other
// types are not used and change nothing.
void SetCursorShape(uint8_t type);

// Writes the message at the cursor: the first character and every character after a space
// in colour + 8, the rest in colour (0..7). The background is left as it is.
void WriteHighlighted(TextView message, uint8_t colour);

// Startup, up to the installer sequence. An empty package ends the program here with exit
// code 0; a failing file operation ends it through the run-time error report.
void RunStartup(const ReleaseBlock& release);
