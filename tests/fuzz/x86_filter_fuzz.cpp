// Fuzz target: the x86 filter's decoding side, on any bytes given to its sink in any pieces.
// The input is the piece size (2 bytes, little-endian, 1..4096), then the bytes. The sink must
// hand on every byte once, in pieces no larger than the decoder's, and decode exactly as
// liblzma's x86 filter does (checked through a raw LZMA2 stream the filter sits behind).
#include <lzma.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "package/x86_filter.h"

namespace {

class CheckedSink final : public LzmaSink {
 public:
  void Take(const uint8_t* bytes, uint16_t count) override {
    if (count == 0 || count > kLzmaBufferBytes) std::abort();
    output.insert(output.end(), bytes, bytes + count);
  }
  std::vector<uint8_t> output;
};

std::vector<uint8_t> LiblzmaDecoded(const uint8_t* bytes, size_t size) {
  lzma_options_lzma lzma{};
  lzma_lzma_preset(&lzma, 0);
  lzma_filter plain[2] = {{LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> packed(size + size / 2 + 4096);
  size_t packedSize = 0;
  if (lzma_raw_buffer_encode(plain, nullptr, bytes, size, packed.data(), &packedSize,
                             packed.size()) != LZMA_OK)
    std::abort();
  lzma_filter filtered[3] = {{LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma},
                             {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> out(size);
  size_t inAt = 0, outAt = 0;
  if (lzma_raw_buffer_decode(filtered, nullptr, packed.data(), &inAt, packedSize, out.data(),
                             &outAt, out.size()) != LZMA_OK ||
      outAt != size)
    std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;  // liblzma takes no empty buffer
  const size_t piece = (data[0] | data[1] << 8) % kLzmaBufferBytes + 1;
  const uint8_t* bytes = data + 2;
  const size_t count = size - 2;

  CheckedSink collected;
  static X86DecodingSink sink;
  sink.Start(collected);
  for (size_t at = 0; at < count; at += piece)
    sink.Take(bytes + at, static_cast<uint16_t>(count - at < piece ? count - at : piece));
  sink.Finish();
  if (collected.output != LiblzmaDecoded(bytes, count)) std::abort();
  return 0;
}
