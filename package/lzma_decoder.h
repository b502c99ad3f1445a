// The LZMA decoder: one raw LZMA stream (no header, an end marker allowed at its end) decoded
// into consecutive runs of output, each as long as its caller asks, through the platform's
// decoder window. Every value the stream carries is checked before it is used.
#pragma once

#include <cstdint>

#include "platform/decoder_window.h"

// The literal coder's context bits (lc + lp) this build has probabilities for: each one more
// doubles the literal table (1536 bytes at 0). The DOS stub keeps it in its one segment.
#ifndef LZMA_LITERAL_BITS_CAPACITY
#define LZMA_LITERAL_BITS_CAPACITY 4
#endif
// Bytes of packed input read from the source, and of output handed to the sink, at a time.
#ifndef LZMA_BUFFER_BYTES
#define LZMA_BUFFER_BYTES 4096
#endif

constexpr uint8_t kLzmaLiteralBitsCapacity = LZMA_LITERAL_BITS_CAPACITY;
constexpr uint32_t kLzmaWindowCapacity = kDecoderWindowCapacity;
constexpr uint16_t kLzmaBufferBytes = LZMA_BUFFER_BYTES;
// The smallest packed stream: the range coder's five starting bytes.
constexpr int32_t kLzmaSmallestStream = 5;

struct LzmaSettings {
  uint8_t literalContextBits;   // lc, 0..8
  uint8_t literalPositionBits;  // lp, 0..4
  uint8_t positionBits;         // pb, 0..4
  uint32_t windowBytes;         // the dictionary size, 1 .. kLzmaWindowCapacity
};

// True when the settings are valid LZMA settings that this build can decode with.
bool LzmaSettingsFit(const LzmaSettings& settings);

// Where the packed bytes come from: Fill stores up to capacity bytes and returns how many,
// 0 when there are no more.
class LzmaSource {
 public:
  virtual uint16_t Fill(uint8_t* buffer, uint16_t capacity) = 0;
};

// Where the decoded bytes go, in pieces of at most kLzmaBufferBytes.
class LzmaSink {
 public:
  virtual void Take(const uint8_t* bytes, uint16_t count) = 0;
};

// kNoWindow: the window's memory could not be reserved (the stream may be fine).
enum class LzmaStatus : uint8_t { kOk, kDamaged, kNoWindow };

// Literal, match and length probabilities, then the literal tables for lc + lp context bits.
constexpr uint16_t kLzmaModelProbabilities = 1846;
constexpr uint16_t kLzmaLiteralProbabilities = 0x300;
constexpr uint32_t kLzmaProbabilityCapacity =
    kLzmaModelProbabilities + (uint32_t{kLzmaLiteralProbabilities} << kLzmaLiteralBitsCapacity);

// All of a decoder's state; a fixed size, so it can live in static storage.
struct LzmaDecoder {
  LzmaSource* source;
  uint32_t windowBytes;
  uint32_t range;
  uint32_t code;
  int32_t packedLeft;      // stream bytes the source has not given yet
  uint16_t inputNext;      // next unread byte of input[]
  uint16_t inputFill;      // bytes in input[]
  uint32_t position;       // where the next byte goes in the window
  uint32_t total;          // bytes decoded so far, modulo 2^32: the literal and position contexts
  uint32_t reps[4];        // the last four match distances, less one
  uint16_t pendingLength;  // bytes of a match that the next run begins with
  uint8_t state;
  uint8_t literalContextBits;
  uint8_t literalPositionMask;
  uint8_t positionMask;
  uint8_t previousByte;
  bool windowFull;  // the window has wrapped: every distance up to its size is valid
  bool starved;     // input was needed beyond the stream's end
  bool failed;      // a fault was found: every later call reports it
  bool reserved;    // the window is ours
  uint16_t probabilities[kLzmaProbabilityCapacity];
  uint8_t input[kLzmaBufferBytes];
  uint8_t output[kLzmaBufferBytes];
};

// Reserves the window and reads the stream's first bytes; packedBytes is the stream's length.
LzmaStatus LzmaStart(LzmaDecoder& decoder, const LzmaSettings& settings, LzmaSource& source,
                     int32_t packedBytes);
// Decodes exactly `bytes` more bytes into the sink. On kDamaged the sink may have had some of
// them (every piece it was given is checked stream output); the decoder stays failed.
LzmaStatus LzmaDecode(LzmaDecoder& decoder, int32_t bytes, LzmaSink& sink);
// Checks that the stream ends here, exactly at its packed length (an end marker may stand
// there), and gives the window back, whatever the result. Call it however decoding ended.
LzmaStatus LzmaFinish(LzmaDecoder& decoder);
