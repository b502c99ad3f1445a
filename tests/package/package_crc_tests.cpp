// The package's CRC-32 against zlib's, over lengths and starting addresses that meet every
// path of the sliced loop, and fed in pieces as separation feeds it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "package/package_crc.h"

namespace {

uint32_t Crc(const uint8_t* bytes, uint32_t count) {
  return PackageCrcValue(UpdatePackageCrc(kPackageCrcStart, bytes, count));
}

uint32_t ZlibCrc(const uint8_t* bytes, uint32_t count) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, count));
}

TEST(PackageCrcTest, KnownValues) {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc(digits, 9), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_EQ(Crc(nullptr, 0), 0u);          // so a bare stub's empty package passes
}

TEST(PackageCrcTest, AgreesWithZlibAtEveryLengthAndAlignment) {
  std::mt19937 random(21);
  std::vector<uint8_t> bytes(4096 + 16);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  for (uint32_t start = 0; start < 8; ++start)
    for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 2047u, 2048u, 4096u}) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", " << count << " bytes");
      EXPECT_EQ(Crc(bytes.data() + start, count), ZlibCrc(bytes.data() + start, count));
    }
}

TEST(PackageCrcTest, PiecesGiveTheCrcOfTheWhole) {
  std::vector<uint8_t> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 7);
  uint32_t running = kPackageCrcStart;
  for (uint32_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 % 2049 + 1) {
    const uint32_t n = std::min<uint32_t>(piece, static_cast<uint32_t>(bytes.size()) - at);
    running = UpdatePackageCrc(running, bytes.data() + at, n);
  }
  EXPECT_EQ(PackageCrcValue(running), ZlibCrc(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

}  // namespace
