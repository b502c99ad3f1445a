// Reads the ELF header and program headers: exactly one PT_LOAD at address 0 is expected.
#include "tools/mzhead/elf_segment.h"

namespace {

// Parses a 32-bit i386 ELF file held in memory and copies out its one loadable segment.
// ReadElfSegment checks the file's identity, then the extent of the program header table, then
// each entry, because Read16 and Read32 do no bounds checks of their own. A failure comes back as
// an ElfSegment with error set; an empty error means success.
constexpr uint32_t kLoad = 1;  // PT_LOAD
constexpr uint16_t kMachine386 = 3;

uint32_t Read16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint32_t>(f[at] | f[at + 1] << 8);
}
uint32_t Read32(const std::vector<uint8_t>& f, size_t at) {
  return Read16(f, at) | Read16(f, at + 2) << 16;
}

ElfSegment Fail(const std::string& why) {
  ElfSegment s;
  s.error = why;
  return s;
}

}  // namespace

ElfSegment ReadElfSegment(const std::vector<uint8_t>& f) {
  if (f.size() < 52 || f[0] != 0x7F || f[1] != 'E' || f[2] != 'L' || f[3] != 'F')
    return Fail("not an ELF file");
  if (f[4] != 1 || f[5] != 1 || Read16(f, 18) != kMachine386)
    return Fail("not a 32-bit little-endian i386 ELF file");
  uint32_t phOffset = Read32(f, 28);
  uint32_t phSize = Read16(f, 42);
  uint32_t phCount = Read16(f, 44);
  // The sum is made in 64 bits so that a huge phOffset cannot wrap round and pass: in 32 bits,
  // 0xFFFFFFF0 + 32 would become 16.
  if (phSize < 32 || phOffset + static_cast<uint64_t>(phSize) * phCount > f.size())
    return Fail("program headers outside the file");

  ElfSegment s;
  s.entry = Read32(f, 24);
  bool found = false;
  for (uint32_t i = 0; i < phCount; ++i) {
    size_t at = phOffset + static_cast<size_t>(i) * phSize;
    if (Read32(f, at) != kLoad) continue;
    if (found) return Fail("more than one loadable segment");
    found = true;
    uint32_t offset = Read32(f, at + 4);
    uint32_t address = Read32(f, at + 8);
    uint32_t fileBytes = Read32(f, at + 16);
    uint32_t memoryBytes = Read32(f, at + 20);
    if (address != 0) return Fail("the loadable segment does not start at address 0");
    if (static_cast<uint64_t>(offset) + fileBytes > f.size())
      return Fail("the loadable segment lies outside the file");
    if (memoryBytes < fileBytes) return Fail("the segment is smaller in memory than in the file");
    // Only the bytes present in the file are copied; the rest of the segment's memory is known by
    // memoryEnd alone.
    s.image.assign(f.begin() + offset, f.begin() + offset + fileBytes);
    s.memoryEnd = memoryBytes;
  }
  if (!found) return Fail("no loadable segment");
  return s;
}
