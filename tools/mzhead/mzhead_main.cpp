// mzhead ELF EXE: writes the DOS program linked into ELF as an .EXE file, its header
// followed by the segment's image. The stack starts at the top of the segment's memory.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/mzhead/elf_segment.h"
#include "tools/mzhead/mz_header.h"

// Reads the whole ELF file into memory, takes its segment through ReadElfSegment, gets the header
// from MzHeaderFor and writes header and image one after the other. The output is opened only
// after both steps have succeeded, so a rejected input leaves an existing EXE file untouched. A
// wrong argument count exits with 2, the other failures with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mzhead PROGRAM.ELF PROGRAM.EXE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mzhead: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ElfSegment segment = ReadElfSegment(elf);
  if (!segment.error.empty()) {
    std::fprintf(stderr, "mzhead: %s: %s\n", argv[1], segment.error.c_str());
    return 1;
  }
  SegmentLayout layout{static_cast<uint32_t>(segment.image.size()), segment.memoryEnd,
                       static_cast<uint16_t>(segment.entry),
                       static_cast<uint16_t>(segment.memoryEnd)};
  // layout already holds entry and memoryEnd cut to 16 bits, so the full values must be tested
  // here. A memoryEnd of 0x10000 would turn into a stackTop of 0, which is why the limit is
  // 0xFFFF.
  MzHeader header = segment.entry > 0xFFFF || segment.memoryEnd > 0xFFFF
                        ? MzHeader{std::nullopt, "the program does not fit one 64 KB segment"}
                        : MzHeaderFor(layout);
  if (!header.bytes) {
    std::fprintf(stderr, "mzhead: %s: %s\n", argv[1], header.error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.bytes->data()), header.bytes->size());
  out.write(reinterpret_cast<const char*>(segment.image.data()),
            static_cast<std::streamsize>(segment.image.size()));
  if (!out) {
    std::fprintf(stderr, "mzhead: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
