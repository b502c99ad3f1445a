// Fuzz target: the stub's check of its file table, and its listing of the rows. The input is the
// entry count, the package length, the stream's packed and decoded lengths (4 bytes each,
// little-endian) and the package form (1 byte), then the table's rows as stored; the table is
// exactly as long as the rows given, so a read past it is caught. Bytes left over after the last
// whole row are the viewer's name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "release/release_block.h"
#include "release/release_listing.h"
#include "release/release_table_check.h"

namespace {

// What a name that passed must never be, whatever the rules' details: empty, longer than
// the stored field, or holding a byte that could leave the directory or reach a device.
bool IsSafeName(TextView name) {
  if (name.length == 0 || name.length > kEntryNameLength) return false;
  if (name.length == 1 && name.chars[0] == '.') return false;
  if (name.length == 2 && name.chars[0] == '.' && name.chars[1] == '.') return false;
  for (uint8_t i = 0; i < name.length; ++i) {
    uint8_t c = name.chars[i];
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 17;
  if (size < kHeader) return 0;
  int32_t count, packageLength;
  PackageShape shape;
  std::memcpy(&count, data, 4);
  std::memcpy(&packageLength, data + 4, 4);
  std::memcpy(&shape.packedBytes, data + 8, 4);
  std::memcpy(&shape.streamBytes, data + 12, 4);
  shape.form = data[16];
  size_t rows = (size - kHeader) / sizeof(FileEntry);
  if (rows > static_cast<size_t>(kTableCapacity)) rows = kTableCapacity;
  auto table = std::make_unique<FileEntry[]>(rows);
  std::memcpy(table.get(), data + kHeader, rows * sizeof(FileEntry));
  auto capacity = static_cast<int32_t>(rows);

  // A name alone: the field's own bytes, the length byte as stored.
  if (rows > 0) {
    NameCheck name = CheckEntryName(table[0].name);
    if (name.fault == NameFault::kNone && !IsSafeName(table[0].name)) std::abort();
  }

  // Every row lists, whatever its bytes, reading nothing beyond its own name field.
  for (size_t i = 0; i < rows; ++i) {
    ListingLine line;
    ListingEntryLine(line, static_cast<int32_t>(i + 1), table[i]);
    if (line.length < 44) std::abort();  // the columns before the name are always there
  }

  TableCheck check = CheckReleaseTable(table.get(), count, capacity, packageLength, shape);
  if (check.fault != TableFault::kNone) return 0;
  // A table that passed describes the package exactly, with plain names only: the stored
  // entries and the stream fill it, the stream entries fill what the stream decodes to.
  if (count < 0 || count > capacity) std::abort();
  if (shape.form != kStoredPackage && shape.form != kLzmaPackage) std::abort();
  int64_t stored = 0, decoded = 0;
  for (int32_t i = 0; i < count; ++i) {
    const FileEntry& entry = table[i];
    if (!IsSafeName(entry.name) || entry.size < 0) std::abort();
    if (entry.storage != kStoredEntry && !InStream(entry.storage)) std::abort();
    if (InStream(entry.storage) && (entry.kind != kFileEntry || shape.form != kLzmaPackage))
      std::abort();
    if (entry.kind == kFileEntry) (InStream(entry.storage) ? decoded : stored) += entry.size;
  }
  if (stored + shape.packedBytes != packageLength || decoded != shape.streamBytes) std::abort();

  // A viewer that passed is "\" and a plain name: it cannot leave the destination.
  FixedText<79> viewer{};
  const size_t rest = (size - kHeader) % sizeof(FileEntry);
  viewer.length = static_cast<uint8_t>(rest < 79 ? rest : 79);
  std::memcpy(viewer.chars, data + size - rest, viewer.length);
  if (ViewerInDestination(table.get(), count, viewer)) {
    const TextView name{viewer.chars + 1, static_cast<uint8_t>(viewer.length - 1)};
    if (viewer.chars[0] != '\\' || !IsSafeName(name)) std::abort();
  }
  return 0;
}
