// The x86 branch filter against liblzma's x86 filter: real executables and bytes dense in
// opcodes, converted in one run and in runs of every small size, and decoded back, also
// through the sink the unpacker writes with.
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "package/x86_filter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// liblzma's x86 filter at offset 0: its filter ahead of a raw LZMA2 stream, which is then
// decoded without the filter.
Bytes LiblzmaFiltered(const Bytes& bytes) {
  if (bytes.empty()) return {};  // liblzma takes no empty output buffer
  lzma_options_lzma lzma{};
  lzma_lzma_preset(&lzma, 0);
  lzma_filter chain[3] = {
      {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes packed(bytes.size() + bytes.size() / 2 + 4096);
  size_t packedSize = 0;
  EXPECT_EQ(lzma_raw_buffer_encode(chain, nullptr, bytes.data(), bytes.size(), packed.data(),
                                   &packedSize, packed.size()),
            LZMA_OK);
  Bytes out(bytes.size());
  size_t inAt = 0, outAt = 0;
  EXPECT_EQ(lzma_raw_buffer_decode(chain + 1, nullptr, packed.data(), &inAt, packedSize, out.data(),
                                   &outAt, out.size()),
            LZMA_OK);
  EXPECT_EQ(outAt, bytes.size());
  return out;
}

// Converts the bytes in place, giving them in runs of the sizes in turn (0: all at once);
// the bytes a run leaves start the next one, as the unpacker's sink does it.
using Converter = uint32_t (*)(X86Filter&, uint8_t*, uint32_t);
Bytes Converted(Bytes bytes, Converter convert, const std::vector<size_t>& runs) {
  X86Filter filter;
  StartX86Filter(filter);
  size_t start = 0, end = 0;
  for (size_t i = 0; end < bytes.size(); ++i) {
    const size_t run = runs.empty() ? bytes.size() : runs[i % runs.size()];
    end = std::min(bytes.size(), end + run);
    const uint32_t done = convert(filter, bytes.data() + start, static_cast<uint32_t>(end - start));
    EXPECT_LE(done, end - start);
    EXPECT_GE(done + 4, end - start) << "only an instruction's last bytes are held back";
    start += done;
  }
  return bytes;
}

Bytes FilePrefix(const char* path, size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (out.size() > bytes) out.resize(bytes);
  return out;
}

// Opcodes, near top bytes and others thick enough that runs of refused opcodes, conversions
// close behind them and instructions across run edges all come up.
Bytes OpcodeDense(size_t size, uint32_t seed) {
  static const uint8_t kBytes[] = {0xE8, 0xE9, 0x00, 0xFF, 0xE8, 0x00, 0x7F, 0x01};
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = random() % 3 == 0 ? static_cast<uint8_t>(random()) : kBytes[random() % 8];
  return out;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

struct Case {
  std::string name;
  Bytes bytes;
};

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"bash's first 200 KiB", FilePrefix("/usr/bin/bash", 200 << 10)},
      {"bash's first 20001 bytes", FilePrefix("/usr/bin/bash", 20001)},
      {"opcode-dense bytes", OpcodeDense(60000, 1)},
      {"random bytes", RandomBytes(50000, 2)},
  };
  for (size_t size = 0; size <= 9; ++size)
    cases.push_back(
        {"opcode-dense, " + std::to_string(size) + " bytes", OpcodeDense(size, 3 + size)});
  return cases;
}

TEST(X86Filter, EncodesAsLiblzmaAndDecodesBackInRunsOfAnySize) {
  // Runs of one size from 1 to 9, a mix, and all at once: instructions cross run edges at
  // every one of their bytes.
  std::vector<std::vector<size_t>> runPatterns = {{}, {7, 1, 9, 2, 4096, 3}};
  for (size_t size = 1; size <= 9; ++size) runPatterns.push_back({size});
  for (const Case& c : Cases()) {
    ASSERT_FALSE(c.bytes.empty() && c.name.starts_with("bash")) << "no /usr/bin/bash to read";
    const Bytes expected = LiblzmaFiltered(c.bytes);
    if (c.name.starts_with("bash")) {
      EXPECT_NE(expected, c.bytes) << "the filter has work here";
    }
    for (const auto& runs : runPatterns) {
      SCOPED_TRACE(c.name + ", runs of " +
                   (runs.empty() ? std::string("everything") : std::to_string(runs.front())));
      const Bytes encoded = Converted(c.bytes, X86Encode, runs);
      EXPECT_EQ(encoded, expected);
      EXPECT_EQ(Converted(encoded, X86Decode, runs), c.bytes);
    }
  }
}

class CollectingSink final : public LzmaSink {
 public:
  void Take(const uint8_t* bytes, uint16_t count) override {
    EXPECT_GT(count, 0);
    EXPECT_LE(count, kLzmaBufferBytes);
    got.insert(got.end(), bytes, bytes + count);
  }
  Bytes got;
};

TEST(X86Filter, DecodingSinkGivesTheEntryBackWhateverPiecesItTakes) {
  const Bytes original = FilePrefix("/usr/bin/bash", 100000);
  ASSERT_FALSE(original.empty());
  const Bytes filtered = LiblzmaFiltered(original);
  for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, size_t{4093}, size_t{kLzmaBufferBytes}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    CollectingSink collected;
    static X86DecodingSink sink;
    sink.Start(collected);
    for (size_t at = 0; at < filtered.size(); at += piece) {
      const size_t n = std::min(piece, filtered.size() - at);
      sink.Take(filtered.data() + at, static_cast<uint16_t>(n));
    }
    sink.Finish();
    EXPECT_EQ(collected.got, original);
  }
}

}  // namespace
