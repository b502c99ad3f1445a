// Rows and entries field by field; stored rows copied as they lie.
#include "tools/common/table_row.h"

#include <algorithm>
#include <cstring>

FileEntry RowOf(const BlockEntry& e) {
  FileEntry row;
  std::memset(&row, 0, sizeof row);
  // The length byte and the copy below use the same cut: a name of 85 bytes is stored as its first
  // 79, with length 79.
  row.name.length = static_cast<uint8_t>(std::min<size_t>(e.name.size(), 79));
  std::memcpy(row.name.chars, e.name.data(), row.name.length);
  row.packageOffset = e.packageOffset;
  row.size = e.size;
  row.kind = e.kind;
  row.storage = e.storage;
  return row;
}

BlockEntry EntryOf(const FileEntry& row) {
  // The length byte can say up to 255, so it is limited before it decides how much is read.
  const size_t length = std::min<size_t>(row.name.length, 79);
  return BlockEntry{std::string(reinterpret_cast<const char*>(row.name.chars), length),
                    row.packageOffset, row.size, row.kind, row.storage};
}

std::vector<FileEntry> RowsOf(const std::vector<BlockEntry>& entries) {
  std::vector<FileEntry> rows;
  rows.reserve(entries.size());
  for (const BlockEntry& e : entries) rows.push_back(RowOf(e));
  return rows;
}

std::vector<FileEntry> StoredRows(std::span<const uint8_t> table, int32_t count) {
  // A negative count gives no rows. The size of table is not checked here; the caller must ensure
  // it holds count rows.
  std::vector<FileEntry> rows(static_cast<size_t>(std::max(count, 0)));
  if (!rows.empty()) std::memcpy(rows.data(), table.data(), rows.size() * sizeof(FileEntry));
  return rows;
}
