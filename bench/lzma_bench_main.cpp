// The LZMA decoder beside liblzma's own raw decoder, on one stream of mixed data (text, this
// program's own machine code, escape-coded art, a stretch of noise) that liblzma encoded.
// Both decode into memory; the best of several rounds, in processor time, counts.
//
// Our decoder once more through the x86 filter's un-filtering sink, as a filtered entry is
// decoded. Then the installer's Unpack of the same stream into files, each entry a quarter MiB.
//
//   lzma_bench [--runs N] [--mib M] [--data mixed|text|code|art] [--dir WORK]
#include <lzma.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "package/lzma_decoder.h"
#include "package/separation.h"
#include "package/unpack.h"
#include "package/unpack_observer.h"
#include "package/x86_filter.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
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

X86DecodingSink unfiltering;

// unfiltered: through the un-filtering sink, as for a filtered entry.
bool OurDecode(const Bytes& stream, const RawLzmaOptions& options, Bytes& out,
               bool unfiltered = false) {
  MemorySource source(stream);
  MemorySink memory(out.data());
  unfiltering.Start(memory);
  LzmaSink& sink = unfiltered ? static_cast<LzmaSink&>(unfiltering) : memory;
  LzmaSettings settings{static_cast<uint8_t>(options.literalContextBits),
                        static_cast<uint8_t>(options.literalPositionBits),
                        static_cast<uint8_t>(options.positionBits), options.windowBytes};
  bool ok = LzmaStart(decoder, settings, source, static_cast<int32_t>(stream.size())) ==
                LzmaStatus::kOk &&
            LzmaDecode(decoder, static_cast<int32_t>(out.size()), sink) == LzmaStatus::kOk;
  if (unfiltered) unfiltering.Finish();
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

ReleaseBlock block;  // the table: far too big for the stack

constexpr int64_t kEntryBytes = 256 << 10;

// A release whose file entries are the data in pieces of kEntryBytes, all in the stream.
void DescribeRelease(const Bytes& data, const Bytes& stream, const RawLzmaOptions& options) {
  int32_t count = 0;
  for (int64_t offset = 0; offset < static_cast<int64_t>(data.size()); offset += kEntryBytes) {
    FileEntry& entry = block.table[count++];
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.BIN", count);
    Assign(entry.name, Lit(name));
    entry.packageOffset = static_cast<int32_t>(offset);
    entry.size = static_cast<int32_t>(std::min<int64_t>(kEntryBytes, data.size() - offset));
    entry.kind = kFileEntry;
    entry.storage = kStreamEntry;
  }
  block.entryCount = count;
  block.packageForm = kLzmaPackage;
  block.literalContextBits = static_cast<uint8_t>(options.literalContextBits);
  block.literalPositionBits = static_cast<uint8_t>(options.literalPositionBits);
  block.positionBits = static_cast<uint8_t>(options.positionBits);
  block.windowBytes = options.windowBytes;
  block.packedBytes = static_cast<int32_t>(stream.size());
  block.streamBytes = static_cast<int32_t>(data.size());
}

// The scratch package as separation leaves it (the stream alone), and an empty destination.
bool PrepareUnpack(const std::filesystem::path& work, const Bytes& stream) {
  std::error_code error;
  std::filesystem::remove_all(work / "OUT", error);
  std::filesystem::create_directories(work / "OUT", error);
  std::ofstream out(work / kTempPackageName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(stream.data()),
            static_cast<std::streamsize>(stream.size()));
  return !error && static_cast<bool>(out);
}

bool Unpacked(const std::filesystem::path& work, const Bytes& data) {
  Bytes all;
  for (int32_t i = 0; i < block.entryCount; ++i) {
    std::string name(reinterpret_cast<const char*>(block.table[i].name.chars),
                     block.table[i].name.length);
    std::ifstream in(work / "OUT" / name, std::ios::binary);
    all.insert(all.end(), std::istreambuf_iterator<char>(in), {});
  }
  return all == data && !std::filesystem::exists(work / kTempPackageName);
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
  BenchOptions bench{5, 6, "lzma-bench-work"};
  std::string kind = "mixed";
  CLI::App app{"The LZMA decoder beside liblzma's raw decoder"};
  AddBenchOptions(app, bench);
  app.add_option("--data", kind, "what the stream holds")
      ->check(CLI::IsMember({"mixed", "text", "code", "art"}))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  const int runs = bench.runs;
  const std::string& directory = bench.directory;
  Bytes data = MixedData(static_cast<size_t>(bench.mebibytes) << 20, kind);
  RawLzmaOptions options;
  options.windowBytes = std::min<uint32_t>(kLzmaWindowCapacity, 8u << 20);
  options.endMarker = false;
  auto stream = RawLzmaEncode(data, options);
  if (!stream) {
    std::fprintf(stderr, "liblzma could not encode\n");
    return 1;
  }
  // The installer's Unpack of the same stream runs on drive C: of the virtual backend.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::filesystem::path work = std::filesystem::canonical(directory, error);
  if (error || chdir(work.c_str()) != 0) {
    std::fprintf(stderr, "cannot use %s\n", directory.c_str());
    return 1;
  }
  DescribeRelease(data, *stream, options);
  TestMachineReset();
  VirtualSetDriveRoot(work.string());

  // The three take turns, so that a busy spell of the machine falls on all alike.
  Bytes ours(data.size()), theirs(data.size()), unfiltered(data.size());
  double ourSeconds = 1e9, theirSeconds = 1e9, unfilteredSeconds = 1e9, unpackSeconds = 1e9;
  for (int i = 0; i < runs; ++i) {
    Time(ourSeconds, [&] { return OurDecode(*stream, options, ours); });
    Time(unfilteredSeconds, [&] { return OurDecode(*stream, options, unfiltered, true); });
    Time(theirSeconds, [&] { return TheirDecode(*stream, options, theirs); });
    if (!PrepareUnpack(work, *stream)) return 1;
    NullUnpackObserver observer;
    Time(unpackSeconds, [&] {
      Unpack(block, Lit("C:\\OUT"), observer);
      return true;
    });
  }
  // The data is no filtered entry: un-filtered, it is the data decoded by the filter.
  Bytes expected = data;
  X86Filter filter;
  StartX86Filter(filter);
  X86Decode(filter, expected.data(), static_cast<uint32_t>(expected.size()));
  if (ours != data || theirs != data || unfiltered != expected) {
    std::fprintf(stderr, "a decoding differs from the data\n");
    return 1;
  }
  if (!Unpacked(work, data)) {
    std::fprintf(stderr, "Unpack's files differ from the data\n");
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
  std::printf("with un-filtering:   %7.1f MiB/s  (%.2f x liblzma)\n", mib / unfilteredSeconds,
              theirSeconds / unfilteredSeconds);
  std::printf("Unpack, %d files:    %7.1f MiB/s  (%.2f x liblzma)\n", block.entryCount,
              mib / unpackSeconds, theirSeconds / unpackSeconds);
  return 0;
}
