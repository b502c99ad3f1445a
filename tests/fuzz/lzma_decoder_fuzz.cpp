// Fuzz target: the LZMA decoder on any stream. The input is the literal and position bits
// (one byte: lc, lp, pb by thirds), the window (4 KiB << (byte % 5)), a run count (0..3) and
// each run's size (2 bytes, little-endian), then the raw stream. The window is a heap block of
// exactly the reserved size, so any access outside it is caught; the sink checks that no run
// gives more than asked, or less when it succeeds; a stream that decodes must decode to the
// same bytes in liblzma.
#include <lzma.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "package/lzma_decoder.h"
#include "platform/decoder_window.h"

namespace {

std::unique_ptr<uint8_t[]> window;
uint32_t windowSize;

}  // namespace

bool ReserveDecoderWindow(uint32_t bytes) {
  if (bytes == 0 || bytes > kDecoderWindowCapacity) return false;
  window = std::make_unique<uint8_t[]>(bytes);
  windowSize = bytes;
  return true;
}
void ReleaseDecoderWindow() {
  window.reset();
  windowSize = 0;
}
void PutWindowByte(uint32_t at, uint8_t byte) {
  window[at] = byte;
}
uint8_t WindowByte(uint32_t at) {
  return window[at];
}
void CopyWindowBytes(uint32_t to, uint32_t from, uint16_t count) {
  if (to + count > windowSize || from + count > windowSize) std::abort();
  for (uint16_t i = 0; i < count; ++i) window[to + i] = window[from + i];
}
void ReadWindowBytes(uint32_t from, uint8_t* to, uint16_t count) {
  if (from + count > windowSize) std::abort();
  std::memcpy(to, window.get() + from, count);
}

namespace {

class InputSource : public LzmaSource {
 public:
  InputSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    size_t n = size_ - next_ < capacity ? size_ - next_ : capacity;
    std::memcpy(buffer, data_ + next_, n);
    next_ += n;
    return static_cast<uint16_t>(n);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

class CheckedSink : public LzmaSink {
 public:
  void Take(const uint8_t* bytes, uint16_t count) override {
    if (count == 0 || count > kLzmaBufferBytes) std::abort();
    output.insert(output.end(), bytes, bytes + count);
  }
  std::vector<uint8_t> output;
};

// liblzma's decoding of the stream to exactly `size` bytes, an end marker allowed after them.
bool LiblzmaDecodes(const uint8_t* stream, size_t packed, const LzmaSettings& settings,
                    const std::vector<uint8_t>& expected) {
  lzma_options_lzma options{};
  options.lc = settings.literalContextBits;
  options.lp = settings.literalPositionBits;
  options.pb = settings.positionBits;
  options.dict_size = settings.windowBytes;
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  lzma_set_ext_size(options, expected.size());
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream coder = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&coder, filters) != LZMA_OK) return false;
  std::vector<uint8_t> out(expected.size() + 1);
  coder.next_in = stream;
  coder.avail_in = packed;
  coder.next_out = out.data();
  coder.avail_out = out.size();
  lzma_ret ret = lzma_code(&coder, LZMA_FINISH);
  size_t produced = out.size() - coder.avail_out;
  bool same = ret == LZMA_STREAM_END && coder.avail_in == 0 && produced == expected.size() &&
              (produced == 0 || std::memcmp(out.data(), expected.data(), produced) == 0);
  lzma_end(&coder);
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static LzmaDecoder decoder;
  uint8_t bits = data[0];
  LzmaSettings settings{static_cast<uint8_t>(bits % 9), static_cast<uint8_t>(bits / 9 % 5),
                        static_cast<uint8_t>(bits / 45 % 5), 4096u << (data[1] % 5)};
  size_t runCount = data[2] % 4;
  size_t at = 3;
  if (size < at + 2 * runCount) return 0;
  int32_t runs[3];
  for (size_t i = 0; i < runCount; ++i, at += 2) runs[i] = data[at] | data[at + 1] << 8;

  InputSource source(data + at, size - at);
  CheckedSink sink;
  auto packed = static_cast<int32_t>(size - at);
  bool ok = LzmaStart(decoder, settings, source, packed) == LzmaStatus::kOk;
  if (ok != (LzmaSettingsFit(settings) && packed >= kLzmaSmallestStream && data[at] == 0))
    std::abort();
  size_t asked = 0;
  for (size_t i = 0; i < runCount && ok; ++i) {
    size_t before = sink.output.size();
    ok = LzmaDecode(decoder, runs[i], sink) == LzmaStatus::kOk;
    size_t given = sink.output.size() - before;
    if (given > static_cast<size_t>(runs[i]) || (ok && given != static_cast<size_t>(runs[i])))
      std::abort();
    asked += runs[i];
  }
  ok = LzmaFinish(decoder) == LzmaStatus::kOk && ok;
  if (windowSize != 0) std::abort();  // the window is given back whatever happened
  if (ok &&
      (sink.output.size() != asked || !LiblzmaDecodes(data + at, size - at, settings, sink.output)))
    std::abort();
  return 0;
}
