// The package's LZMA stream as the builder writes it with liblzma: which entries would shrink
// in it, the settings chosen for the stub's decoder, and the raw LZMA1 encoder itself.
#pragma once

#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <functional>

#include "tools/common/result.h"
#include "tools/installers/release_block_io.h"

struct StreamSettings {
  uint8_t literalContextBits;
  uint8_t literalPositionBits;
  uint8_t positionBits;
  uint32_t windowBytes;
};

// The settings for streamBytes of input that the decoder can run: the window no larger than
// the input needs nor than the decoder holds, the literal context within its capacity. false
// when the decoder runs no stream at all.
bool ChooseStreamSettings(const DecoderCapacity& decoder, uint64_t streamBytes,
                          StreamSettings& settings);

// Whether an entry would shrink in the stream, judged by packing its first bytes at zstd's
// fastest level (LZMA itself takes seconds over megabytes that do not shrink, deflate a
// second per 40 MB): already compressed data (images, archives) is stored as it is. One trial
// judges entry after entry.
class ShrinkTrial {
 public:
  ShrinkTrial();
  ShrinkTrial(const ShrinkTrial&) = delete;
  ShrinkTrial& operator=(const ShrinkTrial&) = delete;
  ~ShrinkTrial();
  // Takes what it still looks at of these bytes; false once it has seen enough.
  bool Add(const uint8_t* bytes, size_t count);
  // The verdict on the bytes added since the last one.
  bool Shrinks();

  static constexpr uint64_t kSampleBytes = 1u << 20;
  // Smaller entries always go in the stream: alone they say little, beside the others they
  // cost next to nothing.
  static constexpr uint64_t kAlwaysBelowBytes = 1024;

 private:
  bool Pack(ZSTD_inBuffer& in, ZSTD_EndDirective directive);
  ZSTD_CCtx* context_;
  bool failed_ = false;
  uint64_t in_ = 0;
  uint64_t out_ = 0;
};

// One solid raw LZMA1 stream (with its end marker), its output handed on as it comes.
class StreamEncoder {
 public:
  using Output = std::function<Status(const uint8_t*, size_t)>;
  StreamEncoder(const StreamSettings& settings, Output output);
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;
  ~StreamEncoder();
  Status Add(const uint8_t* bytes, size_t count);
  // Ends the stream; afterwards PackedBytes is its whole length.
  Status Finish();
  uint64_t PackedBytes() const { return packed_; }

 private:
  Status Run(lzma_action action);
  lzma_stream stream_ = LZMA_STREAM_INIT;
  Output output_;
  Status started_ = Ok();
  uint64_t packed_ = 0;
  uint8_t buffer_[1 << 16];
};
