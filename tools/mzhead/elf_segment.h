// The loadable segment of a 32-bit ELF file as the DOS linker script lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ElfSegment {
  std::vector<uint8_t> image;  // the bytes the file holds, from offset 0 of the segment
  uint32_t memoryEnd = 0;      // the segment's size in memory, .bss and stack included
  uint32_t entry = 0;
  std::string error;  // set when the file is no such ELF
};

ElfSegment ReadElfSegment(const std::vector<uint8_t>& file);
