// The LZMA decoder against liblzma's encoder: streams of many kinds decoded in one or several
// runs, and damaged streams refused without a byte written outside the window or the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "package/lzma_decoder.h"
#include "platform/decoder_window.h"
#include "tests/support/raw_lzma.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the stream in pieces of at most `piece` bytes, and nothing past its end.
class VectorSource : public LzmaSource {
 public:
  VectorSource(const Bytes& bytes, uint16_t piece) : bytes_(bytes), piece_(piece) {}
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    size_t n = std::min<size_t>({capacity, piece_, bytes_.size() - next_});
    std::memcpy(buffer, bytes_.data() + next_, n);
    next_ += n;
    return static_cast<uint16_t>(n);
  }

 private:
  const Bytes& bytes_;
  uint16_t piece_;
  size_t next_ = 0;
};

class VectorSink : public LzmaSink {
 public:
  void Take(const uint8_t* bytes, uint16_t count) override {
    EXPECT_GT(count, 0);
    EXPECT_LE(count, kLzmaBufferBytes);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  Bytes bytes_;
};

Bytes Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the ",  "release ",   "installer ", "of ",        "files ", "and ",     "a ",    "text ",
      "mode ", "screen\r\n", "DOS ",       "copyright ", "1994 ",  "version ", "2.10 ", "-- "};
  std::mt19937 random(seed);
  Bytes out;
  while (out.size() < size) {
    const char* word = kWords[random() % 16];
    out.insert(out.end(), word, word + std::strlen(word));
  }
  out.resize(size);
  return out;
}

Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Text with a block repeated far back: matches whose distance passes a small window's edge.
Bytes FarRepeats(size_t size) {
  Bytes block = Random(3000, 7);
  Bytes out;
  while (out.size() < size) {
    out.insert(out.end(), block.begin(), block.end());
    Bytes gap = Text(1500 + out.size() % 977, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), gap.begin(), gap.end());
  }
  out.resize(size);
  return out;
}

// liblzma's usual settings, within what this build of the decoder has room for.
RawLzmaOptions Defaults() {
  RawLzmaOptions options;
  options.literalContextBits = std::min<uint32_t>(3, kLzmaLiteralBitsCapacity);
  options.windowBytes = std::min<uint32_t>(1u << 20, kLzmaWindowCapacity);
  return options;
}

LzmaSettings SettingsOf(const RawLzmaOptions& options) {
  return {static_cast<uint8_t>(options.literalContextBits),
          static_cast<uint8_t>(options.literalPositionBits),
          static_cast<uint8_t>(options.positionBits), options.windowBytes};
}

// A pattern beyond the window's reserved size, to show that nothing was written there.
constexpr size_t kGuardBytes = 1 << 16;
constexpr uint8_t kGuard = 0xA5;

uint8_t* GuardEnd(uint32_t windowBytes) {
  return decoderWindowBytes +
         std::min<size_t>(size_t{windowBytes} + kGuardBytes, kDecoderWindowCapacity);
}

void SetGuard(uint32_t windowBytes) {
  std::fill(decoderWindowBytes + windowBytes, GuardEnd(windowBytes), kGuard);
}

bool GuardIntact(uint32_t windowBytes) {
  return std::all_of(decoderWindowBytes + windowBytes, GuardEnd(windowBytes),
                     [](uint8_t b) { return b == kGuard; });
}

struct Outcome {
  bool ok = false;  // every run and the finish said kOk
  Bytes output;
  bool sizesRight = true;  // each run gave exactly what it was asked for, or failed
};

// Decodes the stream in runs of the given sizes, then finishes it.
Outcome Decode(const Bytes& stream, int32_t packedBytes, const LzmaSettings& settings,
               const std::vector<int32_t>& runs, uint16_t piece) {
  static LzmaDecoder decoder;
  VectorSource source(stream, piece);
  VectorSink sink;
  Outcome outcome;
  SetGuard(settings.windowBytes);
  bool ok = LzmaStart(decoder, settings, source, packedBytes) == LzmaStatus::kOk;
  for (int32_t run : runs) {
    if (!ok) break;
    size_t before = sink.bytes_.size();
    ok = LzmaDecode(decoder, run, sink) == LzmaStatus::kOk;
    if (ok && sink.bytes_.size() - before != static_cast<size_t>(run)) outcome.sizesRight = false;
    if (sink.bytes_.size() - before > static_cast<size_t>(run)) outcome.sizesRight = false;
  }
  ok = LzmaFinish(decoder) == LzmaStatus::kOk && ok;
  EXPECT_TRUE(GuardIntact(settings.windowBytes)) << "a byte was written outside the window";
  outcome.ok = ok;
  outcome.output = std::move(sink.bytes_);
  return outcome;
}

std::vector<int32_t> OneRun(const Bytes& data) {
  return {static_cast<int32_t>(data.size())};
}

// Splits size into runs of the given lengths, repeated, the last one cut to fit.
std::vector<int32_t> Runs(size_t size, std::vector<int32_t> lengths) {
  std::vector<int32_t> runs;
  size_t done = 0;
  for (size_t i = 0; done < size; ++i) {
    int32_t n = lengths[i % lengths.size()];
    n = static_cast<int32_t>(std::min<size_t>(n, size - done));
    runs.push_back(n);
    done += n;
  }
  return runs;
}

struct RoundTrip {
  const char* name;
  Bytes data;
  RawLzmaOptions options;
  std::vector<int32_t> runs;  // the entries' sizes; empty: one run of everything
  uint16_t piece;             // the source's largest piece
};

constexpr uint16_t kB = kLzmaBufferBytes;

std::vector<RoundTrip> RoundTrips() {
  std::vector<RoundTrip> cases;
  auto add = [&](const char* name, Bytes data, RawLzmaOptions options,
                 std::vector<int32_t> runs = {}, uint16_t piece = 65535) {
    cases.push_back({name, std::move(data), options, std::move(runs), piece});
  };
  RawLzmaOptions normal = Defaults();
  RawLzmaOptions small = Defaults();
  small.windowBytes = 4096;
  add("empty", {}, normal);
  add("one byte", {0x41}, normal);
  add("one byte repeated", Bytes(100000, 0x20), normal);
  add("one byte repeated, small window", Bytes(100000, 0x00), small);
  add("random", Random(70000, 1), normal);
  add("text", Text(300000, 2), normal);
  add("text, window smaller than a buffer", Text(100000, 3), small);
  add("far repeats across a small window's edge", FarRepeats(200000), small);
  add("far repeats, entries of odd sizes", FarRepeats(200000), normal,
      Runs(200000, {1, 4095, 7, 30000, 3}));
  add("text in many small entries", Text(50000, 4), normal,
      Runs(50000, {0, 1, 2, 3, 5, 8, 13, 0, 21}));
  add("matches across entries, small window", Text(60000, 5), small,
      Runs(60000, {kB - 1, 1, 1, kB + 1}));
  for (size_t size :
       {size_t{kB} - 1, size_t{kB}, size_t{kB} + 1, size_t{2} * kB, size_t{2} * kB + 1}) {
    add("sizes at the buffer's boundary", Text(size, 6), normal);
    add("sizes at the buffer's boundary, window of a buffer or 4 KiB", Text(size, 6), [] {
      RawLzmaOptions o = Defaults();
      o.windowBytes = std::max<uint32_t>(kB, 4096);  // liblzma makes none smaller
      return o;
    }());
    add("sizes at the buffer's boundary, in runs of a buffer", Text(size, 6), normal,
        Runs(size, {kB}));
  }
  add("source in single bytes", Text(20000, 8), normal, {}, 1);
  add("source in pieces of 7", FarRepeats(50000), small, {}, 7);
  add("source in pieces of a buffer and one", Text(60000, 9), normal, {}, kB + 1);
  struct Bits {
    uint32_t lc, lp, pb;
  };
  for (Bits bits :
       {Bits{0, 0, 0}, Bits{4, 0, 2}, Bits{0, 4, 4}, Bits{1, 3, 1}, Bits{2, 2, 3}, Bits{3, 1, 0}}) {
    RawLzmaOptions o = Defaults();
    o.literalContextBits = bits.lc;
    o.literalPositionBits = bits.lp;
    o.positionBits = bits.pb;
    add("literal and position bits", FarRepeats(120000), o, {50000, 1, 69999});
  }
  RawLzmaOptions fast = Defaults();
  fast.preset = 1;  // another match finder, other choices of match
  add("fast preset", FarRepeats(150000), fast);
  return cases;
}

TEST(LzmaDecoder, DecodesWhatLiblzmaEncodes) {
  for (const RoundTrip& c : RoundTrips()) {
    for (bool endMarker : {true, false}) {
      RawLzmaOptions options = c.options;
      options.endMarker = endMarker;
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.data.size()) + " bytes" +
                   (endMarker ? ", end marker" : ", no end marker"));
      auto stream = RawLzmaEncode(c.data, options);
      ASSERT_TRUE(stream);
      std::vector<int32_t> runs = c.runs.empty() ? OneRun(c.data) : c.runs;
      Outcome out =
          Decode(*stream, static_cast<int32_t>(stream->size()), SettingsOf(options), runs, c.piece);
      if (!LzmaSettingsFit(SettingsOf(options))) {
        EXPECT_FALSE(out.ok);  // more context bits than this build has room for
        continue;
      }
      EXPECT_TRUE(out.ok);
      EXPECT_TRUE(out.sizesRight);
      EXPECT_TRUE(out.output == c.data);
    }
  }
}

TEST(LzmaDecoder, RefusesStreamsCutShort) {
  Bytes data = FarRepeats(20000);
  for (bool endMarker : {true, false}) {
    RawLzmaOptions options = Defaults();
    options.windowBytes = 4096;
    options.endMarker = endMarker;
    Bytes stream = *RawLzmaEncode(data, options);
    // Every cut near either end, and a sample between.
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < stream.size(); cut += cut < 64 || stream.size() - cut < 64 ? 1 : 61)
      cuts.push_back(cut);
    for (size_t cut : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      Bytes shorter(stream.begin(), stream.begin() + cut);
      // Told the true length, and told the cut one: both run out.
      for (int32_t packed : {static_cast<int32_t>(stream.size()), static_cast<int32_t>(cut)}) {
        Outcome out = Decode(shorter, packed, SettingsOf(options), OneRun(data), kB);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.sizesRight);
        // What was handed on before the fault is what was packed.
        ASSERT_LE(out.output.size(), data.size());
        EXPECT_TRUE(std::equal(out.output.begin(), out.output.end(), data.begin()));
      }
    }
  }
}

TEST(LzmaDecoder, RefusesWrongSizes) {
  Bytes data = Text(30000, 11);
  for (bool endMarker : {true, false}) {
    RawLzmaOptions options = Defaults();
    options.endMarker = endMarker;
    Bytes stream = *RawLzmaEncode(data, options);
    auto packed = static_cast<int32_t>(stream.size());
    auto size = static_cast<int32_t>(data.size());
    LzmaSettings settings = SettingsOf(options);
    SCOPED_TRACE(endMarker ? "end marker" : "no end marker");
    // More bytes asked for than the stream holds, and fewer.
    EXPECT_FALSE(Decode(stream, packed, settings, {size + 1}, kB).ok);
    EXPECT_FALSE(Decode(stream, packed, settings, {size, 1}, kB).ok);
    EXPECT_FALSE(Decode(stream, packed, settings, {size - 1}, kB).ok);
    EXPECT_FALSE(Decode(stream, packed, settings, {}, kB).ok);
    // The stream said to be longer or shorter than it is.
    Bytes longer = stream;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer, packed + 1, settings, {size}, kB).ok);
    EXPECT_FALSE(Decode(stream, packed - 1, settings, {size}, kB).ok);
    EXPECT_FALSE(Decode(stream, -1, settings, {size}, kB).ok);
    // A negative run.
    EXPECT_FALSE(Decode(stream, packed, settings, {-1}, kB).ok);
    // The right sizes pass, so the refusals above are the sizes' doing.
    EXPECT_TRUE(Decode(stream, packed, settings, {size - 100, 100}, kB).ok);
  }
}

TEST(LzmaDecoder, RefusesDistancesBeyondTheWindow) {
  // Encoded with 64 KiB, decoded with 4 KiB: the far matches reach outside.
  Bytes data = FarRepeats(100000);
  RawLzmaOptions options = Defaults();
  options.windowBytes = 1 << 16;
  Bytes stream = *RawLzmaEncode(data, options);
  LzmaSettings settings = SettingsOf(options);
  settings.windowBytes = 4096;
  Outcome out = Decode(stream, static_cast<int32_t>(stream.size()), settings, OneRun(data), kB);
  EXPECT_FALSE(out.ok);
  EXPECT_LT(out.output.size(), data.size());
}

TEST(LzmaDecoder, DamagedBytesNeverReachOutsideTheRequest) {
  // Every byte of a small stream flipped in turn: whatever it decodes to, a run gives exactly
  // its size or fails, and the window's neighbours stay untouched (checked in Decode).
  Bytes data = Text(10000, 12);
  RawLzmaOptions options = Defaults();
  options.windowBytes = 4096;
  Bytes stream = *RawLzmaEncode(data, options);
  int refused = 0;
  for (size_t at = 0; at < stream.size(); ++at) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0xFF}}) {
      Bytes damaged = stream;
      damaged[at] ^= flip;
      Outcome out = Decode(damaged, static_cast<int32_t>(damaged.size()), SettingsOf(options),
                           {4000, 5000}, kB);
      EXPECT_TRUE(out.sizesRight) << "flip at " << at;
      if (!out.ok) ++refused;
    }
  }
  // The first byte is always 0: that flip is always caught.
  Bytes first = stream;
  first[0] = 1;
  EXPECT_FALSE(
      Decode(first, static_cast<int32_t>(first.size()), SettingsOf(options), OneRun(data), kB).ok);
  EXPECT_GT(refused, 0);
}

TEST(LzmaDecoder, SettingsOutsideTheBuildAreRefused) {
  struct Case {
    LzmaSettings settings;
    bool fits;
  };
  const Case cases[] = {
      {{2, 0, 2, 1u << 18}, true},
      {{0, 0, 0, 1}, true},
      {{8, 0, 4, kLzmaWindowCapacity}, kLzmaLiteralBitsCapacity >= 8},
      {{3, 0, 2, 0}, false},
      {{3, 0, 2, kLzmaWindowCapacity + 1}, false},
      {{9, 0, 2, 4096}, false},
      {{0, 5, 2, 4096}, false},
      {{3, 0, 5, 4096}, false},
      {{static_cast<uint8_t>(kLzmaLiteralBitsCapacity), 1, 2, 4096}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LzmaSettingsFit(c.settings), c.fits)
        << int{c.settings.literalContextBits} << " " << int{c.settings.literalPositionBits} << " "
        << int{c.settings.positionBits} << " " << c.settings.windowBytes;
  }
  // A stream with settings that do not fit is not started.
  Bytes stream = *RawLzmaEncode(Text(100, 1), Defaults());
  LzmaSettings tooWide{static_cast<uint8_t>(kLzmaLiteralBitsCapacity), 1, 2, 4096};
  EXPECT_FALSE(Decode(stream, static_cast<int32_t>(stream.size()), tooWide, {100}, kB).ok);
}

}  // namespace
