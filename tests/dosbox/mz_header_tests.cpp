// The .EXE header that mzhead writes: sizes in pages and paragraphs, entry and stack.
#include <gtest/gtest.h>

#include "tools/mzhead/mz_header.h"

namespace {

// Header words are stored low byte first: bytes 08 00 at 0x02 read as 8.
uint32_t Field(const std::array<uint8_t, kMzHeaderBytes>& h, unsigned at) {
  return h[at] | h[at + 1] << 8;
}

struct Case {
  SegmentLayout layout;
  uint32_t lastPageBytes, pages, extraParagraphs;
};

TEST(MzHeaderTest, SizesEntryAndStackOfOneSegment) {
  // In the first case 1000 bytes of image and 32 of header make 1032: two full pages and 8 bytes,
  // so 3 pages. The 11288 bytes of memory beyond the image are 705.5 paragraphs, rounded up to
  // 706.
  const Case cases[] = {
      {{1000, 0x3000, 0, 0x3000}, 1032 % 512, 3, (0x3000 - 1000 + 15) / 16},
      // A file of exactly one page: the last page is full, which the header writes as 0.
      {{480, 0x2000, 0x10, 0x1FF0}, 0, 1, (0x2000 - 480) / 16},
      {{0xC000, 0xFFF0, 0x100, 0xFFF0},
       (0xC000 + 32) % 512,
       (0xC000 + 32 + 511) / 512,
       (0xFFF0 - 0xC000) / 16},
  };
  for (const Case& c : cases) {
    MzHeader header = MzHeaderFor(c.layout);
    // Stops the test on a refusal, since the next line dereferences the bytes.
    ASSERT_TRUE(header.bytes) << header.error;
    const auto& h = *header.bytes;
    EXPECT_EQ(h[0], 'M');
    EXPECT_EQ(h[1], 'Z');
    EXPECT_EQ(Field(h, 0x02), c.lastPageBytes);
    EXPECT_EQ(Field(h, 0x04), c.pages);
    EXPECT_EQ(Field(h, 0x06), 0u) << "no relocations";
    EXPECT_EQ(Field(h, 0x08), 2u) << "header paragraphs";
    EXPECT_EQ(Field(h, 0x0A), c.extraParagraphs);
    EXPECT_EQ(Field(h, 0x0E), 0u) << "SS: the load segment";
    EXPECT_EQ(Field(h, 0x10), c.layout.stackTop);
    EXPECT_EQ(Field(h, 0x14), c.layout.entry);
    EXPECT_EQ(Field(h, 0x16), 0u) << "CS: the load segment";
  }
}

// Each layout breaks one rule. An entry equal to the image size, 1000, is already past the last
// byte, while a stack top equal to the memory size is accepted above.
TEST(MzHeaderTest, RefusesWhatOneSegmentCannotHold) {
  EXPECT_FALSE(MzHeaderFor({1000, 0x10010, 0, 0x3000}).bytes) << "memory beyond 64 KB";
  EXPECT_FALSE(MzHeaderFor({1000, 800, 0, 800}).bytes) << "memory smaller than the image";
  EXPECT_FALSE(MzHeaderFor({1000, 0x3000, 1000, 0x3000}).bytes) << "entry past the image";
  EXPECT_FALSE(MzHeaderFor({1000, 0x3000, 0, 0x3010}).bytes) << "stack past the memory";
}

}  // namespace
