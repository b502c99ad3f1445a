// liblzma's raw encoder, LZMA1 with its end marker: what the stub's own decoder reads.
#include "tools/installers/package_stream.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The host's default: the strongest preset, its extreme variant.
constexpr uint32_t kPreset = 9 | LZMA_PRESET_EXTREME;
// Packed below this share of its sample, an entry counts as shrinking.
constexpr double kShrinkRatio = 0.97;

std::string LzmaError(lzma_ret code) {
  switch (code) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_OPTIONS_ERROR:
      return "settings it does not take";
    default:
      return "error " + std::to_string(static_cast<int>(code));
  }
}

// A raw stream carries no header with its settings, so the decoder must learn them from elsewhere;
// the release block has fields for them. The LZMA_VLI_UNKNOWN entry ends the filter chain, and
// liblzma reads up to it.
lzma_ret StartRaw(lzma_stream& stream, lzma_options_lzma& options) {
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  return lzma_raw_encoder(&stream, filters);
}

}  // namespace

bool ChooseStreamSettings(const DecoderCapacity& decoder, uint64_t streamBytes,
                          StreamSettings& settings) {
  // Besides a decoder with no window at all, this turns away one below liblzma's minimum, which
  // also keeps the lower bound of the clamp below from exceeding its upper one.
  if (decoder.windowBytes < LZMA_DICT_SIZE_MIN) return false;
  // Literals by their preceding byte's top bits: three for text is LZMA's own default.
  settings.literalContextBits = std::min<uint8_t>(3, decoder.literalBits);
  // With no position bits, the context bits alone count against the decoder's limit on lc + lp: a
  // limit of 2 gives lc 2, lp 0.
  settings.literalPositionBits = 0;
  settings.positionBits = 2;
  // A stream of 1000 bytes still gets the minimum window of 4096, and one of 10 MB for a decoder
  // holding 1 MB gets 1 MB. The upper bound is itself 32 bits wide, so the cast loses nothing.
  settings.windowBytes = static_cast<uint32_t>(
      std::clamp<uint64_t>(streamBytes, LZMA_DICT_SIZE_MIN, decoder.windowBytes));
  return true;
}

ShrinkTrial::ShrinkTrial() : context_(ZSTD_createCCtx()) {
  failed_ = context_ == nullptr ||
            ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, 1));
}

ShrinkTrial::~ShrinkTrial() {
  ZSTD_freeCCtx(context_);
}

// Packs what in holds, throwing the output away but for its length; false on zstd's error.
bool ShrinkTrial::Pack(ZSTD_inBuffer& in, ZSTD_EndDirective directive) {
  uint8_t out[1 << 16];
  for (;;) {
    ZSTD_outBuffer packed{out, sizeof out, 0};
    const size_t left = ZSTD_compressStream2(context_, &packed, &in, directive);
    if (ZSTD_isError(left)) return false;
    out_ += packed.pos;
    // Ending is done once zstd reports nothing left to flush. Otherwise it is enough that the
    // input is consumed: zstd may still hold output back, so out_ is complete only after
    // ZSTD_e_end.
    if (directive == ZSTD_e_end ? left == 0 : in.pos == in.size) return true;
  }
}

bool ShrinkTrial::Add(const uint8_t* bytes, size_t count) {
  if (failed_ || in_ >= kSampleBytes) return false;
  // With 1,000,000 bytes already in, another 100,000 are cut to the 48,576 that fill the sample,
  // and the result is false.
  count = static_cast<size_t>(std::min<uint64_t>(count, kSampleBytes - in_));
  ZSTD_inBuffer in{bytes, count, 0};
  if (!Pack(in, ZSTD_e_continue)) {
    failed_ = true;
    return false;
  }
  in_ += count;
  return in_ < kSampleBytes;
}

bool ShrinkTrial::Shrinks() {
  ZSTD_inBuffer none{nullptr, 0, 0};
  const bool small = in_ < kAlwaysBelowBytes;
  // A small entry skips the final Pack. For 100,000 sampled bytes the output must stay below
  // 97,000, and a zstd failure counts as not shrinking.
  const bool shrinks =
      small || (!failed_ && Pack(none, ZSTD_e_end) &&
                static_cast<double>(out_) < kShrinkRatio * static_cast<double>(in_));
  // Whatever zstd still holds of this entry goes: the next one's trial starts clean.
  in_ = out_ = 0;
  // Resetting only the session keeps the compression level set in the constructor and lifts an
  // earlier failure, unless there is no context to reset.
  failed_ = context_ == nullptr || ZSTD_isError(ZSTD_CCtx_reset(context_, ZSTD_reset_session_only));
  return shrinks;
}

StreamEncoder::StreamEncoder(const StreamSettings& settings, Output output)
    : output_(std::move(output)) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, kPreset)) {
    started_ = Fail("liblzma has no preset 9e");
    return;
  }
  // The preset fills in the whole structure, so the chosen settings must come after it or they
  // would be overwritten.
  options.dict_size = settings.windowBytes;
  options.lc = settings.literalContextBits;
  options.lp = settings.literalPositionBits;
  options.pb = settings.positionBits;
  if (lzma_ret code = StartRaw(stream_, options); code != LZMA_OK)
    started_ = Fail("liblzma cannot start its encoder: " + LzmaError(code));
}

StreamEncoder::~StreamEncoder() {
  lzma_end(&stream_);
}

Status StreamEncoder::Run(lzma_action action) {
  for (;;) {
    stream_.next_out = buffer_;
    stream_.avail_out = sizeof buffer_;
    const lzma_ret code = lzma_code(&stream_, action);
    if (code != LZMA_OK && code != LZMA_STREAM_END)
      return Fail("liblzma failed to compress: " + LzmaError(code));
    const size_t made = sizeof buffer_ - stream_.avail_out;
    packed_ += made;
    if (made > 0)
      if (auto written = output_(buffer_, made); !written.ok()) return written;
    // A completely full buffer may mean that more output is waiting, so running stops only when
    // the input is gone and room is left over. Finishing goes on until liblzma reports the end of
    // the stream.
    if (action == LZMA_RUN ? stream_.avail_in == 0 && stream_.avail_out > 0
                           : code == LZMA_STREAM_END)
      return Ok();
  }
}

Status StreamEncoder::Add(const uint8_t* bytes, size_t count) {
  if (!started_.ok()) return started_;
  stream_.next_in = bytes;
  stream_.avail_in = count;
  return Run(LZMA_RUN);
}

// Comes once, after the last Add; each successful Add has left no input behind, so this only
// flushes the encoder and writes the end marker.
Status StreamEncoder::Finish() {
  if (!started_.ok()) return started_;
  return Run(LZMA_FINISH);
}
