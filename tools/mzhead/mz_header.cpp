// The .EXE header fields: file size in 512-byte pages, the memory the loader must give
// beyond the image in paragraphs, and CS:IP, SS:SP relative to the load segment.
#include "tools/mzhead/mz_header.h"

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kParagraphBytes = 16;

void Put16(std::array<uint8_t, kMzHeaderBytes>& h, unsigned at, uint32_t value) {
  h[at] = static_cast<uint8_t>(value);
  h[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

MzHeader MzHeaderFor(const SegmentLayout& layout) {
  if (layout.memoryEnd > kSegmentBytes || layout.imageBytes > layout.memoryEnd)
    return {std::nullopt, "the program does not fit one 64 KB segment"};
  if (layout.entry >= layout.imageBytes) return {std::nullopt, "the entry lies outside the image"};
  if (layout.stackTop > layout.memoryEnd || layout.stackTop <= layout.imageBytes)
    return {std::nullopt, "the stack lies outside the program's memory"};

  std::array<uint8_t, kMzHeaderBytes> h{};
  uint32_t fileBytes = kMzHeaderBytes + layout.imageBytes;
  uint32_t extraParagraphs =
      (layout.memoryEnd - layout.imageBytes + kParagraphBytes - 1) / kParagraphBytes;
  h[0] = 'M';
  h[1] = 'Z';
  Put16(h, 0x02, fileBytes % kPageBytes);                     // bytes in the last page
  Put16(h, 0x04, (fileBytes + kPageBytes - 1) / kPageBytes);  // pages, the last one partly
  Put16(h, 0x06, 0);                                          // relocations
  Put16(h, 0x08, kMzHeaderBytes / kParagraphBytes);           // header paragraphs
  Put16(h, 0x0A, extraParagraphs);                            // minimum extra memory
  Put16(h, 0x0C, 0xFFFF);                                     // maximum: all there is
  Put16(h, 0x0E, 0);                                          // SS, relative
  Put16(h, 0x10, layout.stackTop);                            // SP
  Put16(h, 0x12, 0);                                          // checksum, unused
  Put16(h, 0x14, layout.entry);                               // IP
  Put16(h, 0x16, 0);                                          // CS, relative
  Put16(h, 0x18, 0x1C);                                       // relocation table offset
  Put16(h, 0x1A, 0);                                          // overlay number
  return {h, ""};
}
