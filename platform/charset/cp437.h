// Code page 437 as Unicode: each character code's glyph, typed characters back to codes,
// and UTF-8 for the terminal and the builder's texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph the PC draws for a character code (all 256 are glyphs; 0 and 255 are blank).
char32_t Cp437Glyph(uint8_t code);
// The character code whose glyph is this code point, or -1 when code page 437 has none.
int Cp437CodeOf(char32_t glyph);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the UTF-8 character at text[pos] and moves pos past it; false (pos unmoved) when
// it is malformed, overlong or beyond U+10FFFF.
bool NextUtf8CodePoint(std::string_view text, size_t& pos, char32_t& cp);
