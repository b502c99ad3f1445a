// ANSI art (.ANS) as the installer's picture: the escape sequences of ANSI.SYS-style art
// drawn onto an 80 x 25 screen image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"

using ScreenImage = std::array<uint8_t, kTextBufferBytes>;

struct ConvertedArt {
  ScreenImage image;
  std::vector<std::string> notes;  // what of the art the picture could not keep
};

// Starts from spaces in 07h with the cursor at (1, 1). SGR colours (bold as the bright
// foreground, blink as attribute bit 7, reverse and conceal), cursor movement, positioning,
// save and restore, erasing the screen or the rest of a line, CR, LF (down one row, to
// column 1), tab, backspace; a character written in column 80 wraps to the next row. Rows
// past 25 are dropped (no scrolling); the end-of-file mark 1Ah ends the art, and a trailing
// SAUCE record (with its comment block) is never drawn.
ConvertedArt ConvertAnsiArt(std::span<const uint8_t> bytes);

// The art part of a file: without a trailing SAUCE record and its comment block.
std::span<const uint8_t> WithoutSauce(std::span<const uint8_t> bytes);
