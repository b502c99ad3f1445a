// Test releases: blocks built field by field and package bytes from a small generator.
#include "tests/support/release_fixture.h"

#include <cstring>

namespace {

// Builds in memory what an installer test needs: a filled release block, package bytes to go with
// it and filler for the stub image. Store writes a text with its length and cuts it at the field's
// C characters. MakeTestRelease lays the entries end to end and PackageBytes emits their contents
// in the same order, so both must get the same list for the offsets to meet the right bytes.
// Directories take no package space in either.
template <unsigned C>
void Store(FixedText<C>& field, const std::string& text) {
  field.length = static_cast<uint8_t>(text.size() < C ? text.size() : C);
  std::memcpy(field.chars, text.data(), field.length);
}

}  // namespace

std::vector<TestEntry> ThisBuildsTable() {
  return {{"-TORVEN-.---", 15}, {"FILE_ID.DIZ", 559},   {"FILE_ID.PCB", 718},
          {"FILE_ID.ANS", 647}, {"TRV-APP.EXE", 25099}, {"TRV-INFO.EXE", 18245}};
}

ReleaseBlock MakeTestRelease(int32_t stubImageSize, const std::vector<TestEntry>& entries) {
  ReleaseBlock block;
  // Rows past the last entry, unused text bytes and padding stay zero, so equal arguments give
  // equal blocks byte for byte.
  std::memset(&block, 0, sizeof block);
  std::memcpy(block.signature, kReleaseBlockSignature, sizeof block.signature);
  block.layout = kReleaseBlockLayout;
  block.tableCapacity = kTableCapacity;
  block.stubImageSize = stubImageSize;
  block.entryCount = static_cast<int32_t>(entries.size());
  block.barStep = 4.0;
  Store(block.viewerName, "\\TRV-INFO.EXE");
  // A text screen cell is two bytes, the character and then its attribute; 0x0F is bright white on
  // black.
  for (unsigned i = 0; i < kTextBufferBytes; i += 2) {
    block.screenImage[i] = ' ';
    block.screenImage[i + 1] = 0x0F;
  }
  const std::string releaser = "TESTER";
  block.releaserField.length = kReleaserFieldLength;
  // Characters are stored one higher than they are and the rest is filled with 1: "TESTER" becomes
  // "UFTUFS" followed by 1s.
  for (unsigned i = 0; i < kReleaserFieldLength; ++i)
    block.releaserField.chars[i] = i < releaser.size() ? releaser[i] + 1 : 1;
  Store(block.dateText, "11-10-97");
  Store(block.timeText, "00:58");
  int32_t offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    FileEntry& row = block.table[i];
    Store(row.name, entries[i].name);
    row.kind = entries[i].kind;
    row.size = entries[i].kind == kDirectoryEntry ? 0 : entries[i].size;
    // For ThisBuildsTable the offsets come to 0, 15, 574, 1292, 1939 and 27038.
    row.packageOffset = offset;
    offset += row.size;
  }
  return block;
}

std::string PackageBytes(const std::vector<TestEntry>& entries, uint32_t seed) {
  std::string bytes;
  uint32_t state = seed * 2654435761u + 12345u;
  for (const TestEntry& e : entries) {
    if (e.kind == kDirectoryEntry) continue;
    for (int32_t k = 0; k < e.size; ++k) {
      // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every host. The
      // top byte is used because the low bits of such a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      bytes.push_back(static_cast<char>(state >> 24));
    }
  }
  return bytes;
}

std::string StubImage(int32_t bytes) {
  std::string image(static_cast<size_t>(bytes), '\0');
  // The remainder stays below 6, which leaves out the literal's closing zero: 8 bytes read
  // "MZstubMZ".
  for (int32_t i = 0; i < bytes; ++i) image[i] = static_cast<char>("MZstub"[i % 6]);
  return image;
}
