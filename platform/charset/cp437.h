// Code page 437 as Unicode: each character code's glyph, typed characters back to codes,
// and UTF-8 encoding for the terminal.
#pragma once

#include <cstdint>
#include <string>

// The glyph the PC draws for a character code (all 256 are glyphs; 0 and 255 are blank).
char32_t Cp437Glyph(uint8_t code);
// The character code whose glyph is this code point, or -1 when code page 437 has none.
int Cp437CodeOf(char32_t glyph);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
