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

lzma_ret StartRaw(lzma_stream& stream, lzma_options_lzma& options) {
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  return lzma_raw_encoder(&stream, filters);
}

}  // namespace

bool ChooseStreamSettings(const DecoderCapacity& decoder, uint64_t streamBytes,
                          StreamSettings& settings) {
  if (decoder.windowBytes < LZMA_DICT_SIZE_MIN) return false;
  // Literals by their preceding byte's top bits: three for text is LZMA's own default.
  settings.literalContextBits = std::min<uint8_t>(3, decoder.literalBits);
  settings.literalPositionBits = 0;
  settings.positionBits = 2;
  settings.windowBytes = static_cast<uint32_t>(
      std::clamp<uint64_t>(streamBytes, LZMA_DICT_SIZE_MIN, decoder.windowBytes));
  return true;
}

ShrinkTrial::ShrinkTrial() {
  started_ = deflateInit(&stream_, 1) == Z_OK;
}

ShrinkTrial::~ShrinkTrial() {
  if (started_) deflateEnd(&stream_);
}

bool ShrinkTrial::Add(const uint8_t* bytes, size_t count) {
  if (!started_ || in_ >= kSampleBytes) return false;
  count = static_cast<size_t>(std::min<uint64_t>(count, kSampleBytes - in_));
  uint8_t out[1 << 16];
  stream_.next_in = const_cast<Bytef*>(bytes);
  stream_.avail_in = static_cast<uInt>(count);
  while (stream_.avail_in > 0) {
    stream_.next_out = out;
    stream_.avail_out = sizeof out;
    if (deflate(&stream_, Z_NO_FLUSH) != Z_OK) {
      deflateEnd(&stream_);
      started_ = false;
      return false;
    }
    out_ += sizeof out - stream_.avail_out;
  }
  in_ += count;
  return in_ < kSampleBytes;
}

bool ShrinkTrial::Shrinks() {
  if (in_ < kAlwaysBelowBytes) return true;
  if (!started_) return false;
  uint8_t out[1 << 16];
  int code = Z_OK;
  while (code == Z_OK) {
    stream_.next_out = out;
    stream_.avail_out = sizeof out;
    code = deflate(&stream_, Z_FINISH);
    out_ += sizeof out - stream_.avail_out;
  }
  deflateEnd(&stream_);
  started_ = false;
  return code == Z_STREAM_END &&
         static_cast<double>(out_) < kShrinkRatio * static_cast<double>(in_);
}

StreamEncoder::StreamEncoder(const StreamSettings& settings, Output output)
    : output_(std::move(output)) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, kPreset)) {
    started_ = Fail("liblzma has no preset 9e");
    return;
  }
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

Status StreamEncoder::Finish() {
  if (!started_.ok()) return started_;
  return Run(LZMA_FINISH);
}
