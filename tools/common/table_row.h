// One file-table row as the builder handles it, and the logic's FileEntry that the stub
// holds for it: the one place where the two are converted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "release/release_block.h"

struct BlockEntry {
  std::string name;  // code page 437 bytes, at most 79
  int32_t packageOffset;
  int32_t size;
  uint8_t kind;     // EntryKind
  uint8_t storage;  // EntryStorage
};

// The row the stub holds for e: the name's first 79 characters, every other byte zero.
FileEntry RowOf(const BlockEntry& e);
// The entry a row stands for; a length byte past 79 counts as 79.
BlockEntry EntryOf(const FileEntry& row);
// Each entry's row, in table order.
std::vector<FileEntry> RowsOf(const std::vector<BlockEntry>& entries);

// The count rows that start at table, byte for byte as stored (a damaged length byte and
// all), for the installer's own checks; table holds at least that many.
std::vector<FileEntry> StoredRows(std::span<const uint8_t> table, int32_t count);
