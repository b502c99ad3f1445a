// The MS-DOS .EXE header of a program that is one segment loaded without relocations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

constexpr uint32_t kMzHeaderBytes = 32;  // the 28 defined bytes, padded to two paragraphs

// What the program's segment holds: image bytes in the file, then memory up to memoryEnd
// (.bss and stack, not in the file). Execution starts at entry with the stack at stackTop.
struct SegmentLayout {
  uint32_t imageBytes;
  uint32_t memoryEnd;
  uint16_t entry;
  uint16_t stackTop;
};

// The header for that layout, or why there is none (a layout beyond one segment).
struct MzHeader {
  std::optional<std::array<uint8_t, kMzHeaderBytes>> bytes;
  std::string error;
};
MzHeader MzHeaderFor(const SegmentLayout& layout);
