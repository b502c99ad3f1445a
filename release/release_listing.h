// The release's lines as `mksfx list` and the host installer's --list show them, in code
// page 437: a value's line, and the file table's heading and rows. One place decides them, so
// both show the same lines.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "release/release_block.h"

using ListingLine = Text;  // without its line break

// The characters a text field holds, whatever a damaged length byte claims.
template <unsigned C>
TextView HeldText(const FixedText<C>& text) {
  return TextView{text.chars, text.length < C ? text.length : static_cast<uint8_t>(C)};
}

// "  releaser    ACME": the name in a column of twelve, then the value.
void ListingValueLine(ListingLine& line, TextView name, TextView value);
// The table's heading, above ListingEntryLine's columns.
void ListingTableHeading(ListingLine& line);
// Entry number (from 1): its number, kind, package offset, size and name (as much as the field
// holds); a directory's name ends in "\", a word-encoded file's tells the name it installs as.
void ListingEntryLine(ListingLine& line, int32_t number, const FileEntry& entry);
