// Code page 437, the installer's character set: its glyphs as Unicode, and turning the
// builder's UTF-8 manifest texts into it and the installer's texts back for showing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/common/result.h"

// The code page 437 bytes of a UTF-8 text; a character that code page 437 lacks, a
// control character or malformed UTF-8 is an error naming it.
Result<std::string> Utf8ToCp437(std::string_view utf8);

// The UTF-8 of code page 437 bytes, every code as its glyph (code 0 as a space).
std::string Cp437ToUtf8(std::string_view cp437);

// A host text (a file name, UTF-8 as a rule) as it may reach the terminal: control
// characters and DEL as their code page 437 glyphs, as the installer's names are shown; C1
// controls and bytes that are no UTF-8 as \xNN. Nothing in it can act on the terminal.
std::string ShownHostText(std::string_view text);
// A text in a message: between double quotes, as ShownHostText shows it.
std::string Quoted(std::string_view text);

// A message for the terminal, which may quote paths as the user gave them: each line as
// ShownHostText shows it, the line breaks kept.
std::string ShownMessage(std::string_view message);
