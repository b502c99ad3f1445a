// Release block fields at their offsets within the stub's file.
#include "tools/installers/release_block_io.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "tools/common/byte_fields.h"

namespace {

// A length-prefixed text field of the given capacity.
std::string LoadText(std::span<const uint8_t> file, size_t at, size_t capacity) {
  // The length byte comes from the file and may exceed the field: 200 in a field of 79 reads 79
  // characters and does not run into the next field.
  size_t length = std::min<size_t>(file[at], capacity);
  return std::string(reinterpret_cast<const char*>(file.data() + at + 1), length);
}

// Clears the length byte and the whole capacity first, so a shorter text leaves no tail of the one
// before it. Text beyond the capacity is cut off.
void StoreText(std::span<uint8_t> file, size_t at, size_t capacity, const std::string& text) {
  size_t length = std::min(text.size(), capacity);
  std::memset(file.data() + at, 0, capacity + 1);
  file[at] = static_cast<uint8_t>(length);
  std::memcpy(file.data() + at + 1, text.data(), length);
}

constexpr size_t kTableOffset = offsetof(ReleaseBlock, table);
constexpr size_t kRowBytes = sizeof(FileEntry);

// Offset of row i from the block's start. Passing the capacity itself gives the end of the table,
// which is how BlockBytes uses it.
size_t RowOffset(int32_t i) {
  return kTableOffset + static_cast<size_t>(i) * kRowBytes;
}

}  // namespace

size_t BlockBytes(int32_t tableCapacity) {
  return RowOffset(tableCapacity);
}

std::vector<BlockPlace> ReleaseBlocksIn(std::span<const uint8_t> file) {
  std::vector<BlockPlace> found;
  const uint8_t* sig = kReleaseBlockSignature;
  const size_t sigBytes = sizeof kReleaseBlockSignature;
  // Tries every byte offset, as the block may lie at any alignment. The bound keeps the whole
  // header before the table inside the file, so the loads below need no checks of their own; a
  // file shorter than that header yields nothing.
  for (size_t at = 0; at + kTableOffset <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, sig, sigBytes) != 0) continue;
    auto layout = Load<uint32_t>(file, at + offsetof(ReleaseBlock, layout));
    auto capacity = Load<int32_t>(file, at + offsetof(ReleaseBlock, tableCapacity));
    auto count = Load<int32_t>(file, at + offsetof(ReleaseBlock, entryCount));
    // The order counts: the capacity is known to lie within 0 to 65535 before BlockBytes
    // multiplies it, since a negative one would become a huge size_t. Holding the entry count to
    // the capacity, and the table to the file, is what lets ReadBlock walk the rows unchecked. A
    // signature that fails here is passed over as chance data, not reported.
    if (layout != kReleaseBlockLayout || capacity < 0 || capacity > 65535 || count < 0 ||
        count > capacity || at + BlockBytes(capacity) > file.size())
      continue;
    found.push_back(BlockPlace{at, capacity});
  }
  return found;
}

namespace {

Failure NoBlock() {
  return Fail("holds no release block of layout " + std::to_string(kReleaseBlockLayout) +
              " (not an installer stub, or one of another version)");
}

}  // namespace

Result<BlockPlace> FindReleaseBlock(std::span<const uint8_t> file) {
  std::vector<BlockPlace> found = ReleaseBlocksIn(file);
  if (found.empty()) return NoBlock();
  if (found.size() > 1)
    return Fail("holds " + std::to_string(found.size()) + " release blocks instead of one");
  return found.front();
}

// Relies on a place whose header and table were already found to fit this file, with an entry
// count within the table; it repeats none of the checks ReleaseBlocksIn makes.
BlockContents ReadBlock(std::span<const uint8_t> file, const BlockPlace& place) {
  auto field = [&](size_t offset) { return place.offset + offset; };
  BlockContents b;
  b.stubImageSize = Load<int32_t>(file, field(offsetof(ReleaseBlock, stubImageSize)));
  b.barStep = Load<double>(file, field(offsetof(ReleaseBlock, barStep)));
  b.viewerName = LoadText(file, field(offsetof(ReleaseBlock, viewerName)), 79);
  b.package.form = file[field(offsetof(ReleaseBlock, packageForm))];
  b.package.literalContextBits = file[field(offsetof(ReleaseBlock, literalContextBits))];
  b.package.literalPositionBits = file[field(offsetof(ReleaseBlock, literalPositionBits))];
  b.package.positionBits = file[field(offsetof(ReleaseBlock, positionBits))];
  b.package.windowBytes = Load<uint32_t>(file, field(offsetof(ReleaseBlock, windowBytes)));
  b.package.packedBytes = Load<int32_t>(file, field(offsetof(ReleaseBlock, packedBytes)));
  b.package.streamBytes = Load<int32_t>(file, field(offsetof(ReleaseBlock, streamBytes)));
  b.package.crc = Load<uint32_t>(file, field(offsetof(ReleaseBlock, packageCrc)));
  // One byte holds two facts: the flag kDecoderUnfilters, and in the remaining bits the largest lc
  // + lp. The flag must be masked off, or the limit would read too high.
  const uint8_t literalBits = file[field(offsetof(ReleaseBlock, decoderLiteralBits))];
  b.decoder.literalBits = literalBits & ~kDecoderUnfilters;
  b.decoder.unfilters = (literalBits & kDecoderUnfilters) != 0;
  b.decoder.windowBytes = Load<uint32_t>(file, field(offsetof(ReleaseBlock, decoderWindowBytes)));
  std::memcpy(b.packageDigest.data(), file.data() + field(offsetof(ReleaseBlock, packageDigest)),
              b.packageDigest.size());
  std::memcpy(b.screenImage.data(), file.data() + field(offsetof(ReleaseBlock, screenImage)),
              b.screenImage.size());
  // The field begins with its length byte, which is skipped: the array takes the stored codes
  // alone, at their full fixed length.
  std::memcpy(b.releaserField.data(),
              file.data() + field(offsetof(ReleaseBlock, releaserField)) + 1,
              b.releaserField.size());
  b.timeText = LoadText(file, field(offsetof(ReleaseBlock, timeText)), 31);
  b.dateText = LoadText(file, field(offsetof(ReleaseBlock, dateText)), 31);
  auto count = Load<int32_t>(file, field(offsetof(ReleaseBlock, entryCount)));
  // Entries keep their table order, so an entry's index here is its row in the file.
  for (int32_t i = 0; i < count; ++i) {
    b.entries.push_back(EntryOf(StoredRows(file.subspan(field(RowOffset(i))), 1).front()));
  }
  return b;
}

void WriteBlock(std::span<uint8_t> file, const BlockPlace& place, const BlockContents& b) {
  auto field = [&](size_t offset) { return place.offset + offset; };
  Store(file, field(offsetof(ReleaseBlock, stubImageSize)), b.stubImageSize);
  // Records where the block lies in the file. It is derived from the place, not from the contents,
  // and ReadBlock does not hand it back.
  Store(file, field(offsetof(ReleaseBlock, blockOffset)), static_cast<int32_t>(place.offset));
  // Clears everything from packageDigest up to screenImage, the package's own digest included, so
  // that one must be copied in afterwards; moving this call below that copy would wipe it.
  std::memset(file.data() + field(offsetof(ReleaseBlock, packageDigest)), 0,
              offsetof(ReleaseBlock, screenImage) - offsetof(ReleaseBlock, packageDigest));
  Store(file, field(offsetof(ReleaseBlock, entryCount)), static_cast<int32_t>(b.entries.size()));
  Store(file, field(offsetof(ReleaseBlock, barStep)), b.barStep);
  StoreText(file, field(offsetof(ReleaseBlock, viewerName)), 79, b.viewerName);
  file[field(offsetof(ReleaseBlock, packageForm))] = b.package.form;
  file[field(offsetof(ReleaseBlock, literalContextBits))] = b.package.literalContextBits;
  file[field(offsetof(ReleaseBlock, literalPositionBits))] = b.package.literalPositionBits;
  file[field(offsetof(ReleaseBlock, positionBits))] = b.package.positionBits;
  Store(file, field(offsetof(ReleaseBlock, windowBytes)), b.package.windowBytes);
  Store(file, field(offsetof(ReleaseBlock, packedBytes)), b.package.packedBytes);
  Store(file, field(offsetof(ReleaseBlock, streamBytes)), b.package.streamBytes);
  Store(file, field(offsetof(ReleaseBlock, packageCrc)), b.package.crc);
  std::memcpy(file.data() + field(offsetof(ReleaseBlock, packageDigest)), b.packageDigest.data(),
              b.packageDigest.size());
  std::memcpy(file.data() + field(offsetof(ReleaseBlock, screenImage)), b.screenImage.data(),
              b.screenImage.size());
  size_t releaser = field(offsetof(ReleaseBlock, releaserField));
  // The length byte is written as the full field length whatever the codes are, matching
  // ReadBlock, which ignores it and takes the whole field.
  file[releaser] = kReleaserFieldLength;
  std::memcpy(file.data() + releaser + 1, b.releaserField.data(), b.releaserField.size());
  StoreText(file, field(offsetof(ReleaseBlock, timeText)), 31, b.timeText);
  StoreText(file, field(offsetof(ReleaseBlock, dateText)), 31, b.dateText);
  // Cleared by the place's capacity and not by the number of entries: with 200 rows and 3 entries,
  // the last 197 rows end up zero and no old row survives. More entries than rows would write past
  // the table, as the loop below has no check.
  std::memset(file.data() + field(kTableOffset), 0, place.tableCapacity * kRowBytes);
  for (size_t i = 0; i < b.entries.size(); ++i) {
    const FileEntry row = RowOf(b.entries[i]);
    // Copied as bytes because the block can start at any offset, so a row in the file need not be
    // aligned for a FileEntry.
    std::memcpy(file.data() + field(RowOffset(static_cast<int32_t>(i))), &row, kRowBytes);
  }
}
