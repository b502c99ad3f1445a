// Executable headers read just far enough to know how long the image is and what is loaded.
#include "tools/installers/stub_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "release/release_block.h"
#include "tools/common/byte_fields.h"

namespace {

// Works out from an ELF or MZ header how many bytes at the front of a file are the stub, then
// finds and checks the release block inside them. ReadStubExtent picks the parser by the first
// bytes and bounds the result; LocateStubBlock takes that extent together with the image bytes, so
// the extent has to be read first. Numbers from the file are range-checked before they are added
// up or used as sizes. Failure texts start with a verb or "its", ready to follow the file's name.
Result<std::vector<uint8_t>> ReadPart(const ByteSource& file, uint64_t at, uint64_t size) {
  if (at > file.Size() || size > file.Size() - at || size > kLargestStubImage)
    return Fail("is cut short: its executable header points past its end, byte " +
                std::to_string(file.Size()));
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (auto read = file.ReadAt(at, bytes); !read.ok()) return read.failure();
  return bytes;
}

constexpr size_t kElfHeaderBytes = 64;
constexpr uint32_t kLoadSegment = 1;  // PT_LOAD
constexpr uint32_t kNoBits = 8;       // SHT_NOBITS: no bytes in the file

// A 64-bit little-endian ELF: the image ends with the last header table or contents.
Result<StubExtent> ElfExtent(const ByteSource& file, std::span<const uint8_t> head) {
  // Byte 4 is the ELF class (2 for 64-bit) and byte 5 the byte order (1 for little-endian); the
  // field offsets below hold for that kind alone.
  if (head[4] != 2 || head[5] != 1)
    return Fail("is an ELF file, but not the 64-bit little-endian kind the host stub is");
  const auto phoff = Load<uint64_t>(head, 32), shoff = Load<uint64_t>(head, 40);
  const auto phentsize = Load<uint16_t>(head, 54), phnum = Load<uint16_t>(head, 56);
  const auto shentsize = Load<uint16_t>(head, 58), shnum = Load<uint16_t>(head, 60);
  // The rows are stepped through by the header's own entry size, which may be larger than the
  // standard 56 and 64 bytes but not smaller, or the field loads would run past a row. A file
  // without sections may give any section entry size.
  if (phentsize < 56 || (shnum > 0 && shentsize < 64))
    return Fail("has an ELF header with tables of an unknown shape");
  auto programs = ReadPart(file, phoff, uint64_t{phentsize} * phnum);
  if (!programs.ok()) return programs.failure();
  auto sections = ReadPart(file, shoff, uint64_t{shentsize} * shnum);
  if (!sections.ok()) return sections.failure();
  StubExtent stub{StubKind::kHost, kElfHeaderBytes, 0, 0};
  // These sums cannot wrap, since ReadPart has already shown that both tables lie within the file.
  stub.imageBytes = std::max(
      {stub.imageBytes, phoff + uint64_t{phentsize} * phnum, shoff + uint64_t{shentsize} * shnum});
  bool loaded = false;
  for (uint16_t i = 0; i < phnum; ++i) {
    const size_t at = size_t{i} * phentsize;
    const auto offset = Load<uint64_t>(programs.value(), at + 8);
    const auto bytes = Load<uint64_t>(programs.value(), at + 32);
    // Capping both numbers at 16 MiB first keeps offset + bytes from wrapping around to a small
    // value that would pass the later size checks.
    if (offset > kLargestStubImage || bytes > kLargestStubImage)
      return Fail("has an ELF segment far beyond any stub");
    stub.imageBytes = std::max(stub.imageBytes, offset + bytes);
    // A segment of another type still counts towards the image length above, but not towards the
    // loaded range; nor does one with no bytes in the file, such as pure zero-filled data.
    if (Load<uint32_t>(programs.value(), at) != kLoadSegment || bytes == 0) continue;
    // The first loaded segment sets the lower bound outright, because the initial 0 would win
    // every min: segments at 4096 and 8192 must give 4096, not 0.
    stub.loadedFrom = loaded ? std::min(stub.loadedFrom, offset) : offset;
    stub.loadedTo = std::max(stub.loadedTo, offset + bytes);
    loaded = true;
  }
  for (uint16_t i = 0; i < shnum; ++i) {
    const size_t at = size_t{i} * shentsize;
    // Such a section (.bss, say) states a size but takes no room in the file, so counting it could
    // stretch the image past its real end.
    if (Load<uint32_t>(sections.value(), at + 4) == kNoBits) continue;
    const auto offset = Load<uint64_t>(sections.value(), at + 24);
    const auto bytes = Load<uint64_t>(sections.value(), at + 32);
    if (offset > kLargestStubImage || bytes > kLargestStubImage)
      return Fail("has an ELF section far beyond any stub");
    stub.imageBytes = std::max(stub.imageBytes, offset + bytes);
  }
  // Without a loaded segment the range would stay 0 to 0 and no block could lie in it.
  if (!loaded) return Fail("is an ELF file that loads nothing");
  return stub;
}

// An MZ executable: DOS loads the image its header counts, less the header itself.
Result<StubExtent> MzExtent(std::span<const uint8_t> head) {
  const auto lastPageBytes = Load<uint16_t>(head, 2), pages = Load<uint16_t>(head, 4);
  const auto headerParagraphs = Load<uint16_t>(head, 8);
  // A last page of 512 bytes or more is refused, which also keeps the subtraction below from going
  // negative.
  if (pages == 0 || lastPageBytes >= 512) return Fail("has an MZ header with no valid image size");
  // The page count includes the last, partly filled page, and 0 bytes in it means it is full. With
  // 3 pages and 100 bytes in the last, the image is 1536 - 412 = 1124 bytes, which is two full
  // pages and 100.
  const uint64_t image = uint64_t{pages} * 512 - (lastPageBytes == 0 ? 0 : 512 - lastPageBytes);
  // The header size is counted in paragraphs of 16 bytes; the loaded part starts right after it.
  const uint64_t header = uint64_t{headerParagraphs} * 16;
  if (header >= image) return Fail("has an MZ header larger than its image");
  return StubExtent{StubKind::kDos, image, header, image};
}

std::string Number(uint64_t value) {
  return std::to_string(value);
}

}  // namespace

const char* StubKindName(StubKind kind) {
  return kind == StubKind::kHost ? "host" : "DOS";
}

int32_t TableCapacityOf(StubKind kind) {
  return kind == StubKind::kHost ? kTableCapacity : SFX_DOS_TABLE_CAPACITY;
}

Result<StubExtent> ReadStubExtent(const ByteSource& file) {
  uint8_t bytes[kElfHeaderBytes] = {};
  const std::span<const uint8_t> head(bytes);
  // A file shorter than 64 bytes is read as far as it goes and the rest of the buffer stays zero.
  // An ELF needs all 64 bytes, an MZ stub at least 28.
  const size_t have = static_cast<size_t>(std::min<uint64_t>(file.Size(), sizeof bytes));
  if (auto read = file.ReadAt(0, std::span<uint8_t>(bytes, have)); !read.ok())
    return read.failure();
  // The failure stands as the answer until one of the two signatures matches.
  Result<StubExtent> stub = Fail("is no installer: it starts with neither an ELF nor an MZ header");
  if (have == kElfHeaderBytes && std::memcmp(bytes,
                                             "\x7f"
                                             "ELF",
                                             4) == 0)
    stub = ElfExtent(file, head);
  else if (have >= 28 && bytes[0] == 'M' && bytes[1] == 'Z')
    stub = MzExtent(head);
  if (!stub.ok()) return stub;
  // The limit is needed here as well: an ELF part may start and measure up to 16 MiB each, so end
  // at 32 MiB, and 65535 MZ pages come to nearly as much.
  if (stub.value().imageBytes > kLargestStubImage)
    return Fail("claims a stub image of " + Number(stub.value().imageBytes) +
                " bytes, more than any stub has");
  // From here on a caller can count on the file holding all imageBytes of the stub.
  if (stub.value().imageBytes > file.Size())
    return Fail("is shorter (" + Number(file.Size()) + " bytes) than the stub image its " +
                "executable header claims (" + Number(stub.value().imageBytes) + " bytes)");
  return stub;
}

Result<BlockPlace> LocateStubBlock(std::span<const uint8_t> image, const StubExtent& stub) {
  const size_t sigBytes = sizeof kReleaseBlockSignature;
  std::vector<size_t> found;
  // The search goes byte by byte, so a signature counts at any alignment. Adding on the left side
  // lets an image shorter than the signature end the loop at once, where subtracting from its size
  // would wrap.
  for (size_t at = 0; at + sigBytes <= image.size(); ++at)
    if (std::memcmp(image.data() + at, kReleaseBlockSignature, sigBytes) == 0) found.push_back(at);
  const std::string kind = StubKindName(stub.kind);
  if (found.empty())
    return Fail("holds no release block in its stub image (not an installer stub)");
  if (found.size() > 1)
    return Fail("holds " + std::to_string(found.size()) +
                " release block signatures in its stub image, at bytes " + Number(found[0]) +
                " and " + Number(found[1]) + ": the stub reads one block, so a second is a decoy");
  const size_t at = found.front();
  const std::string where = "its release block (at byte " + Number(at) + ") ";
  // The block without any table rows must fit before its fields are loaded.
  if (at + BlockBytes(0) > image.size())
    return Fail(where + "is cut off by the end of the stub image");
  auto field = [&](size_t offset) { return Load<int32_t>(image, at + offset); };
  // Layout is checked ahead of the other fields, whose offsets mean something only in the layout
  // this code was built with.
  const auto layout = Load<uint32_t>(image, at + offsetof(ReleaseBlock, layout));
  if (layout != kReleaseBlockLayout)
    return Fail(where + "has layout " + Number(layout) + "; this mksfx reads layout " +
                Number(kReleaseBlockLayout) + " (an installer made by another version)");
  const int32_t capacity = field(offsetof(ReleaseBlock, tableCapacity));
  if (capacity != TableCapacityOf(stub.kind))
    return Fail(where + "has " + std::to_string(capacity) + " table rows; a " + kind +
                " stub has " + std::to_string(TableCapacityOf(stub.kind)));
  // The capacity has just been matched to the constant of its kind, so the block's length no
  // longer depends on an arbitrary number from the file.
  const uint64_t end = at + BlockBytes(capacity);
  if (at < stub.loadedFrom || end > stub.loadedTo)
    return Fail(where + "lies outside the part of the stub that is loaded when it runs");
  const int32_t blockOffset = field(offsetof(ReleaseBlock, blockOffset));
  // The sign is tested before the cast, which would turn a negative offset into a huge one. The
  // stub image size below is treated alike.
  if (blockOffset < 0 || static_cast<size_t>(blockOffset) != at)
    return Fail(where + "records its place as byte " + std::to_string(blockOffset));
  const int32_t stubImageSize = field(offsetof(ReleaseBlock, stubImageSize));
  if (stubImageSize < 0 || static_cast<uint64_t>(stubImageSize) != stub.imageBytes)
    return Fail(where + "records a stub image of " + std::to_string(stubImageSize) +
                " bytes, but the " + kind + " stub's executable header gives " +
                Number(stub.imageBytes));
  const int32_t count = field(offsetof(ReleaseBlock, entryCount));
  if (count < 0 || count > capacity)
    return Fail(where + "has " + std::to_string(count) + " entries in a table of " +
                std::to_string(capacity) + " rows");
  return BlockPlace{at, capacity};
}

StubKind KindOfStubFile(const std::string& stub) {
  auto file = OpenFileSource(stub);
  if (!file.ok()) return StubKind::kHost;
  auto extent = ReadStubExtent(*file.value());
  return extent.ok() ? extent.value().kind : StubKind::kHost;
}
