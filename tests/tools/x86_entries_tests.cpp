// Which entries the builder filters, by their headers, and its filtering in pieces against the
// filter over the whole entry at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/installers/x86_entries.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The machine number is laid down low byte first whatever dataOrder says, so a big-endian case
// passes it swapped: 62 << 8 puts 0 at offset 18 and 62 at 19. The class byte stays 2 (64-bit) for
// i386 too.
Bytes Elf(uint8_t dataOrder, uint16_t machine) {
  Bytes head(64, 0);
  head[0] = 0x7F, head[1] = 'E', head[2] = 'L', head[3] = 'F', head[4] = 2, head[5] = dataOrder;
  head[18] = static_cast<uint8_t>(machine), head[19] = static_cast<uint8_t>(machine >> 8);
  return head;
}

// An MZ header whose e_lfanew gives peAt, with "PE\0\0" and the machine there.
Bytes Pe(uint32_t peAt, uint16_t machine, size_t size = 512) {
  // size must be at least 0x40, since e_lfanew takes the bytes 0x3C to 0x3F.
  Bytes head(size, 0);
  head[0] = 'M', head[1] = 'Z';
  for (int i = 0; i < 4; ++i) head[0x3C + i] = static_cast<uint8_t>(peAt >> (8 * i));
  // Signature and machine take six bytes: at 506 they just fill 512, while at 0x1000 only e_lfanew
  // is written. The sum is made in 64 bits because FFFFFFFFh + 6 would wrap to 5 in 32 and let the
  // writes land outside head.
  if (uint64_t{peAt} + 6 <= size) {
    head[peAt] = 'P', head[peAt + 1] = 'E';
    head[peAt + 4] = static_cast<uint8_t>(machine),
                head[peAt + 5] = static_cast<uint8_t>(machine >> 8);
  }
  return head;
}

TEST(X86Entries, ProgramsForX86AreToldByTheirHeaders) {
  const struct {
    const char* what;
    Bytes head;
    bool x86;
  } cases[] = {
      {"ELF x86-64", Elf(1, 62), true},
      {"ELF i386", Elf(1, 3), true},
      {"ELF AArch64", Elf(1, 183), false},
      {"ELF big-endian", Elf(2, 62 << 8), false},
      {"PE i386", Pe(0x80, 0x14C), true},
      {"PE AMD64", Pe(0x80, 0x8664), true},
      {"PE ARM64", Pe(0x80, 0xAA64), false},
      {"PE header past the bytes read", Pe(0x1000, 0x8664), false},
      {"PE header at the very end", Pe(506, 0x8664), true},
      {"e_lfanew of FFFFFFFFh", Pe(0xFFFFFFFF, 0x8664), false},
      {"an MZ program without PE (16-bit DOS)", Pe(0x40, 0, 0x40), false},
      {"too short for an ELF header", Bytes{0x7F, 'E', 'L', 'F', 2, 1}, false},
      {"text", Bytes(100, 'a'), false},
      {"nothing", Bytes{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsX86Executable(c.head), c.x86) << c.what;
}

TEST(X86Entries, FilteringInPiecesIsTheFilterOverTheWhole) {
  // The fixed seed gives the same bytes on every run. About a quarter are E8, the opcode of a near
  // call, and another quarter are zero.
  std::mt19937 random(5);
  Bytes bytes(30000);
  for (auto& b : bytes)
    b = random() % 4 == 0 ? 0xE8 : random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
  Bytes whole = bytes;
  X86Filter filter;
  StartX86Filter(filter);
  X86Encode(filter, whole.data(), static_cast<uint32_t>(whole.size()));
  // A call takes five bytes, so pieces of 1 and 4 always cut it, and 7 cuts at shifting places,
  // with 5 bytes left for the last Add. 65536 hands over all 30000 at once.
  for (size_t piece : {size_t{1}, size_t{4}, size_t{7}, size_t{65536}}) {
    Bytes out;
    X86Encoding encoding([&](const uint8_t* b, size_t n) {
      out.insert(out.end(), b, b + n);
      return Ok();
    });
    for (size_t at = 0; at < bytes.size(); at += piece)
      ASSERT_TRUE(encoding.Add(bytes.data() + at, std::min(piece, bytes.size() - at)).ok());
    // Compared only after Finish, so Add may hold bytes back until more arrive.
    ASSERT_TRUE(encoding.Finish().ok());
    EXPECT_EQ(out, whole) << "pieces of " << piece;
  }
}

}  // namespace
