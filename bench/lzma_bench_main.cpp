// The LZMA decoder beside liblzma's own raw decoder, on one stream of mixed data (text, this
// program's own machine code, escape-coded art, a stretch of noise) that liblzma encoded.
// Both decode into memory; the best of several rounds, in processor time, counts.
//
//   lzma_bench [--runs N] [--mib M] [--data mixed|text|code|art]
#include <lzma.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "package/lzma_decoder.h"
#include "tests/support/raw_lzma.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, const Bytes& from, size_t count) {
  for (size_t i = 0; i < count && !from.empty(); i += from.size())
    to.insert(to.end(), from.begin(), from.begin() + std::min(from.size(), count - i));
}

// A mixed release's bytes: 45% text, 30% machine code, 15% art, 10% noise; or one of them.
Bytes MixedData(size_t size, const std::string& kind) {
  std::mt19937 random(1994);
  static const char* const kWords[] = {
      "the ",    "release ",  "of ",   "files ",    "and ",     "a ",   "Permission ", "is ",
      "hereby ", "granted, ", "free ", "software ", "version ", "2.1 ", "fixed ",      "bug.\n"};
  Bytes text;
  while (text.size() < size) {
    const char* word = kWords[random() % 16];
    text.insert(text.end(), word, word + std::strlen(word));
  }
  std::ifstream self("/proc/self/exe", std::ios::binary);
  Bytes code{std::istreambuf_iterator<char>(self), {}};
  Bytes art;
  while (art.size() < size) {
    std::string cell = "\x1b[" + std::to_string(30 + random() % 8) + ";" +
                       std::to_string(40 + random() % 8) + "m" +
                       std::string(1 + random() % 6, static_cast<char>(0xB0 + random() % 4));
    art.insert(art.end(), cell.begin(), cell.end());
  }
  Bytes noise(size / 10);
  for (auto& b : noise) b = static_cast<uint8_t>(random());

  Bytes out;
  if (kind == "text") Append(out, text, size);
  if (kind == "code") Append(out, code, size);
  if (kind == "art") Append(out, art, size);
  if (!out.empty()) return out;
  Append(out, text, size * 45 / 100);
  Append(out, code, size * 30 / 100);
  Append(out, art, size * 15 / 100);
  Append(out, noise, size - out.size());
  return out;
}

class MemorySource : public LzmaSource {
 public:
  explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    size_t n = std::min<size_t>(capacity, bytes_.size() - next_);
    std::memcpy(buffer, bytes_.data() + next_, n);
    next_ += n;
    return static_cast<uint16_t>(n);
  }

 private:
  const Bytes& bytes_;
  size_t next_ = 0;
};

class MemorySink : public LzmaSink {
 public:
  explicit MemorySink(uint8_t* to) : to_(to) {}
  void Take(const uint8_t* bytes, uint16_t count) override {
    std::memcpy(to_, bytes, count);
    to_ += count;
  }

 private:
  uint8_t* to_;
};

LzmaDecoder decoder;

bool OurDecode(const Bytes& stream, const RawLzmaOptions& options, Bytes& out) {
  MemorySource source(stream);
  MemorySink sink(out.data());
  LzmaSettings settings{static_cast<uint8_t>(options.literalContextBits),
                        static_cast<uint8_t>(options.literalPositionBits),
                        static_cast<uint8_t>(options.positionBits), options.windowBytes};
  bool ok = LzmaStart(decoder, settings, source, static_cast<int32_t>(stream.size())) ==
                LzmaStatus::kOk &&
            LzmaDecode(decoder, static_cast<int32_t>(out.size()), sink) == LzmaStatus::kOk;
  return LzmaFinish(decoder) == LzmaStatus::kOk && ok;
}

// liblzma's raw decoder straight into the output, which is sized for it.
bool TheirDecode(const Bytes& stream, const RawLzmaOptions& options, Bytes& out) {
  lzma_options_lzma lzma{};
  lzma.dict_size = options.windowBytes;
  lzma.lc = options.literalContextBits;
  lzma.lp = options.literalPositionBits;
  lzma.pb = options.positionBits;
  lzma.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  lzma_set_ext_size(lzma, out.size());
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream coder = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&coder, filters) != LZMA_OK) return false;
  coder.next_in = stream.data();
  coder.avail_in = stream.size();
  coder.next_out = out.data();
  coder.avail_out = out.size();
  bool ok = lzma_code(&coder, LZMA_FINISH) == LZMA_STREAM_END && coder.avail_out == 0;
  lzma_end(&coder);
  return ok;
}

// Processor time, so that other work on a busy machine counts less than it would in wall time.
double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Step>
void Time(double& best, Step step) {
  double start = CpuSeconds();
  if (!step()) {
    std::fprintf(stderr, "decoding failed\n");
    std::exit(1);
  }
  best = std::min(best, CpuSeconds() - start);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  size_t mebibytes = 6;
  std::string kind = "mixed";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--mib") == 0) mebibytes = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--data") == 0) kind = argv[i + 1];
  }
  Bytes data = MixedData(mebibytes << 20, kind);
  RawLzmaOptions options;
  options.windowBytes = std::min<uint32_t>(kLzmaWindowCapacity, 8u << 20);
  options.endMarker = false;
  auto stream = RawLzmaEncode(data, options);
  if (!stream) {
    std::fprintf(stderr, "liblzma could not encode\n");
    return 1;
  }
  // The two take turns, so that a busy spell of the machine falls on both alike.
  Bytes ours(data.size()), theirs(data.size());
  double ourSeconds = 1e9, theirSeconds = 1e9;
  for (int i = 0; i < runs; ++i) {
    Time(ourSeconds, [&] { return OurDecode(*stream, options, ours); });
    Time(theirSeconds, [&] { return TheirDecode(*stream, options, theirs); });
  }
  if (ours != data || theirs != data) {
    std::fprintf(stderr, "a decoding differs from the data\n");
    return 1;
  }
  double mib = static_cast<double>(data.size()) / (1 << 20);
  std::printf("%s data: %.1f MiB, packed %.2f MiB (%.1f%%), lc %u lp %u pb %u, window %u KiB\n",
              kind.c_str(), mib, static_cast<double>(stream->size()) / (1 << 20),
              100.0 * static_cast<double>(stream->size()) / static_cast<double>(data.size()),
              options.literalContextBits, options.literalPositionBits, options.positionBits,
              options.windowBytes >> 10);
  std::printf("liblzma raw decoder: %7.1f MiB/s\n", mib / theirSeconds);
  std::printf("our decoder:         %7.1f MiB/s  (%.2f x liblzma)\n", mib / ourSeconds,
              theirSeconds / ourSeconds);
  return 0;
}
