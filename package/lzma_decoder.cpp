// The LZMA decoder: a range decoder over adaptive bit probabilities, literals coded in the
// context of the previous byte, matches by length and distance, four repeated distances.
#include "package/lzma_decoder.h"

#include "platform/decoder_window.h"

// The bit decoder is inlined wherever it is used for speed, unless the build asks for small
// code (the DOS stub), which calls one copy of it.
#if defined(__OPTIMIZE_SIZE__)
#define LZMA_HOT inline
#else
#define LZMA_HOT [[gnu::always_inline]] inline
#endif

namespace {

constexpr uint32_t kRangeTop = 1u << 24;  // below this the range takes in another byte
constexpr unsigned kProbabilityBits = 11;
constexpr uint16_t kProbabilityOne = 1u << kProbabilityBits;
constexpr unsigned kAdaptShift = 5;
constexpr uint32_t kEndMarker = 0xFFFFFFFFu;  // the distance that ends a stream

constexpr unsigned kStates = 12;
constexpr unsigned kFirstStateAfterMatch = 7;  // states 7..11 follow a match of some kind
constexpr unsigned kPositionStatesMax = 16;    // 1 << 4, the largest pb
constexpr uint16_t kMatchLengthMin = 2;

// The probabilities, one table after the other.
constexpr uint16_t kIsMatch = 0;
constexpr uint16_t kIsRep = kIsMatch + kStates * kPositionStatesMax;
constexpr uint16_t kIsRepG0 = kIsRep + kStates;
constexpr uint16_t kIsRepG1 = kIsRepG0 + kStates;
constexpr uint16_t kIsRepG2 = kIsRepG1 + kStates;
constexpr uint16_t kIsRep0Long = kIsRepG2 + kStates;
constexpr uint16_t kDistanceSlot = kIsRep0Long + kStates * kPositionStatesMax;  // 4 x 64
constexpr uint16_t kDistanceSpecial = kDistanceSlot + 4 * 64;  // slots 4..13, reversed trees
constexpr uint16_t kDistanceAlign = kDistanceSpecial + 114;    // the low 4 bits of slots 14..63
constexpr uint16_t kMatchLength = kDistanceAlign + 16;
constexpr uint16_t kRepLength = kMatchLength + 514;
constexpr uint16_t kLiteral = kRepLength + 514;
static_assert(kLiteral == kLzmaModelProbabilities);

// A length coder: two choice bits, then 3 bits per position state (lengths 0..7 and 8..15)
// or 8 bits shared by all (16..271).
constexpr uint16_t kLengthChoice2 = 1;
constexpr uint16_t kLengthLow = 2;
constexpr uint16_t kLengthMid = kLengthLow + kPositionStatesMax * 8;
constexpr uint16_t kLengthHigh = kLengthMid + kPositionStatesMax * 8;

uint16_t RefillInput(LzmaDecoder& d);

// The range decoder's registers, kept in locals for the length of one run: the window's byte
// stores could otherwise alias them and force every value back through memory.
struct RangeDecoder {
  uint32_t range;
  uint32_t code;
  const uint8_t* next;
  const uint8_t* end;
  LzmaDecoder& decoder;

  // Takes the next input from the decoder's buffer; a call the compiler sees no pointer to
  // this object escape through, so its registers stay registers.
  void Refill() {
    uint16_t got = RefillInput(decoder);
    next = decoder.input;
    end = decoder.input + got;
  }

  LZMA_HOT void Normalize() {
    if (range < kRangeTop) {
      if (__builtin_expect(next == end, 0)) Refill();
      range <<= 8;
      code = (code << 8) | *next++;
    }
  }

  LZMA_HOT unsigned Bit(uint16_t& probability) { return InlineBit(probability); }

  // The literal loops decode most of a stream's bits: they inline the bit decoder always.
  [[gnu::always_inline]] inline unsigned InlineBit(uint16_t& probability) {
    if (range < kRangeTop) {
      if (__builtin_expect(next == end, 0)) Refill();
      range <<= 8;
      code = (code << 8) | *next++;
    }
    uint32_t p = probability;
    uint32_t bound = (range >> kProbabilityBits) * p;
    if (code < bound) {
      range = bound;
      probability = static_cast<uint16_t>(p + ((kProbabilityOne - p) >> kAdaptShift));
      return 0;
    }
    range -= bound;
    code -= bound;
    probability = static_cast<uint16_t>(p - (p >> kAdaptShift));
    return 1;
  }

  // A bit tree of `bits` levels, most significant bit first.
  LZMA_HOT unsigned Tree(uint16_t* probabilities, unsigned bits) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; ++i) m = (m << 1) | Bit(probabilities[m]);
    return m - (1u << bits);
  }

  // A bit tree read least significant bit first.
  LZMA_HOT unsigned ReverseTree(uint16_t* probabilities, unsigned bits) {
    unsigned m = 1, value = 0;
    for (unsigned i = 0; i < bits; ++i) {
      unsigned bit = Bit(probabilities[m]);
      m = (m << 1) | bit;
      value |= bit << i;
    }
    return value;
  }

  // Bits of even probability, most significant first.
  inline uint32_t DirectBits(unsigned bits) {
    uint32_t value = 0;
    for (unsigned i = 0; i < bits; ++i) {
      Normalize();
      range >>= 1;
      uint32_t one = code >= range ? 1u : 0u;
      code -= range & (0u - one);
      value = (value << 1) | one;
    }
    return value;
  }

  // A match length less kMatchLengthMin: 0..271.
  LZMA_HOT unsigned Length(uint16_t* coder, unsigned positionState) {
    if (Bit(coder[0]) == 0) return Tree(coder + kLengthLow + positionState * 8, 3);
    if (Bit(coder[kLengthChoice2]) == 0) return 8 + Tree(coder + kLengthMid + positionState * 8, 3);
    return 16 + Tree(coder + kLengthHigh, 8);
  }

  // A match distance less one, for a match of length + kMatchLengthMin bytes.
  inline uint32_t Distance(uint16_t* probabilities, unsigned length) {
    unsigned lengthState = length < 3 ? length : 3;
    unsigned slot = Tree(probabilities + kDistanceSlot + lengthState * 64, 6);
    if (slot < 4) return slot;
    unsigned bits = (slot >> 1) - 1;
    uint32_t distance = (2u | (slot & 1u)) << bits;
    if (slot < 14)
      return distance + ReverseTree(probabilities + kDistanceSpecial + distance - slot - 1, bits);
    distance += DirectBits(bits - 4) << 4;
    return distance + ReverseTree(probabilities + kDistanceAlign, 4);
  }
};

// More input: the source's next bytes, never past the stream's length. A stream that runs out
// gets zeros, so the run ends in bounds, and is marked starved, so its output is refused.
[[gnu::noinline]] uint16_t RefillInput(LzmaDecoder& d) {
  uint16_t got = 0;
  if (d.packedLeft > 0) {
    uint16_t ask =
        d.packedLeft < kLzmaBufferBytes ? static_cast<uint16_t>(d.packedLeft) : kLzmaBufferBytes;
    got = d.source->Fill(d.input, ask);
    if (got > ask) got = 0;  // a source that claims more than it was asked for is broken
    d.packedLeft -= got;
  }
  if (got == 0) {
    d.starved = true;
    for (uint16_t i = 0; i < kLzmaBufferBytes; ++i) d.input[i] = 0;
    got = kLzmaBufferBytes;
  }
  d.inputFill = got;
  return got;
}

RangeDecoder LoadRange(LzmaDecoder& d) {
  return RangeDecoder{d.range, d.code, d.input + d.inputNext, d.input + d.inputFill, d};
}

void StoreRange(LzmaDecoder& d, const RangeDecoder& rc) {
  d.range = rc.range;
  d.code = rc.code;
  d.inputNext = static_cast<uint16_t>(rc.next - d.input);
  d.inputFill = static_cast<uint16_t>(rc.end - d.input);
}

// Copies count bytes of a match to `to` from `from`, going round the window's end.
inline void CopyMatch(uint32_t to, uint32_t from, uint32_t count, uint32_t windowBytes) {
  while (count > 0) {
    uint32_t piece = windowBytes - from < count ? windowBytes - from : count;
    CopyWindowBytes(to, from, static_cast<uint16_t>(piece));
    to += piece;
    from += piece;
    if (from == windowBytes) from = 0;
    count -= piece;
  }
}

// The normalisation the next bit would make, made now: it takes in the stream's last byte.
void NormalizeOnce(LzmaDecoder& d) {
  RangeDecoder rc = LoadRange(d);
  rc.Normalize();
  StoreRange(d, rc);
}

enum class Run : uint8_t { kDone, kEndMarker, kDamaged };

// Decodes symbols until the window position reaches limit (at most the window's end). A match
// that goes on past it is left pending for the next run.
Run DecodeRun(LzmaDecoder& d, uint32_t limit) {
  RangeDecoder rc = LoadRange(d);
  uint16_t* const probabilities = d.probabilities;
  const uint32_t windowBytes = d.windowBytes;
  const unsigned lc = d.literalContextBits;
  const uint32_t literalPositionMask = d.literalPositionMask;
  const uint32_t positionMask = d.positionMask;
  uint32_t position = d.position;
  uint32_t total = d.total;
  // rep0 is used by every match and matched literal; the older three stay in the decoder.
  uint32_t rep0 = d.reps[0];
  uint32_t* const reps = d.reps;
  unsigned state = d.state;
  unsigned previous = d.previousByte;
  const bool full = d.windowFull;
  Run result = Run::kDone;

  uint32_t length = d.pendingLength;
  d.pendingLength = 0;
  for (;;) {
    if (length > 0) {
      // The source of a match: rep0 + 1 bytes back, round the window's end.
      uint32_t from = position > rep0 ? position - rep0 - 1 : position + windowBytes - rep0 - 1;
      uint32_t n = limit - position < length ? limit - position : length;
      CopyMatch(position, from, n, windowBytes);
      position += n;
      total += n;
      length -= n;
      previous = WindowByte(position - 1);
      if (length > 0) {
        d.pendingLength = static_cast<uint16_t>(length);
        break;
      }
    }
    if (position >= limit) break;

    const unsigned positionState = total & positionMask;
    if (rc.Bit(probabilities[kIsMatch + state * kPositionStatesMax + positionState]) == 0) {
      uint16_t* literal = probabilities + kLiteral +
                          kLzmaLiteralProbabilities *
                              (((total & literalPositionMask) << lc) + (previous >> (8 - lc)));
      // After a match the byte at rep0 predicts this one until the first bit that differs:
      // while it does, prediction is 0x100 and each bit's probability depends on the
      // predicted bit too. One loop for both kinds keeps one copy of the bit decoder.
      unsigned prediction = 0, match = 0;
      if (state >= kFirstStateAfterMatch) {
        uint32_t from = position > rep0 ? position - rep0 - 1 : position + windowBytes - rep0 - 1;
        match = WindowByte(from);
        prediction = 0x100;
      }
      unsigned symbol = 1;
      do {
        match <<= 1;
        unsigned matchBit = match & prediction;
        unsigned bit = rc.InlineBit(literal[prediction + matchBit + symbol]);
        symbol = (symbol << 1) | bit;
        prediction &= bit ? matchBit : ~matchBit;
      } while (symbol < 0x100);
      previous = symbol & 0xFF;
      PutWindowByte(position++, static_cast<uint8_t>(previous));
      ++total;
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }

    if (rc.Bit(probabilities[kIsRep + state]) == 0) {
      // A new distance; the oldest repeated one drops out.
      unsigned lengthCode = rc.Length(probabilities + kMatchLength, positionState);
      uint32_t distance = rc.Distance(probabilities, lengthCode);
      if (distance == kEndMarker) {
        result = Run::kEndMarker;
        break;
      }
      if (distance >= (full ? windowBytes : position)) {
        result = Run::kDamaged;
        break;
      }
      reps[3] = reps[2];
      reps[2] = reps[1];
      reps[1] = rep0;
      rep0 = distance;
      state = state < kFirstStateAfterMatch ? 7 : 10;
      length = lengthCode + kMatchLengthMin;
      continue;
    }

    // A repeated distance: each was checked when it was new, and what was valid stays valid,
    // but before the first byte there is nothing to repeat.
    if (position == 0 && !full) {
      result = Run::kDamaged;
      break;
    }
    if (rc.Bit(probabilities[kIsRepG0 + state]) == 0) {
      if (rc.Bit(probabilities[kIsRep0Long + state * kPositionStatesMax + positionState]) == 0) {
        // One byte from rep0.
        state = state < kFirstStateAfterMatch ? 9 : 11;
        length = 1;
        continue;
      }
    } else {
      uint32_t distance;
      if (rc.Bit(probabilities[kIsRepG1 + state]) == 0) {
        distance = reps[1];
      } else {
        if (rc.Bit(probabilities[kIsRepG2 + state]) == 0) {
          distance = reps[2];
        } else {
          distance = reps[3];
          reps[3] = reps[2];
        }
        reps[2] = reps[1];
      }
      reps[1] = rep0;
      rep0 = distance;
    }
    length = rc.Length(probabilities + kRepLength, positionState) + kMatchLengthMin;
    state = state < kFirstStateAfterMatch ? 8 : 11;
  }

  StoreRange(d, rc);
  d.position = position;
  d.total = total;
  d.reps[0] = rep0;
  d.state = static_cast<uint8_t>(state);
  d.previousByte = static_cast<uint8_t>(previous);
  return result;
}

LzmaStatus Fail(LzmaDecoder& d) {
  d.failed = true;
  return LzmaStatus::kDamaged;
}

}  // namespace

bool LzmaSettingsFit(const LzmaSettings& settings) {
  return settings.literalContextBits <= 8 && settings.literalPositionBits <= 4 &&
         settings.positionBits <= 4 &&
         settings.literalContextBits + settings.literalPositionBits <= kLzmaLiteralBitsCapacity &&
         settings.windowBytes >= 1 && settings.windowBytes <= kLzmaWindowCapacity;
}

LzmaStatus LzmaStart(LzmaDecoder& d, const LzmaSettings& settings, LzmaSource& source,
                     int32_t packedBytes) {
  d.source = &source;
  d.windowBytes = settings.windowBytes;
  d.range = 0xFFFFFFFFu;
  d.code = 0;
  d.packedLeft = packedBytes;
  d.inputNext = 0;
  d.inputFill = 0;
  d.position = 0;
  d.total = 0;
  for (uint32_t& rep : d.reps) rep = 0;
  d.pendingLength = 0;
  d.state = 0;
  d.literalContextBits = settings.literalContextBits;
  d.literalPositionMask = static_cast<uint8_t>((1u << settings.literalPositionBits) - 1);
  d.positionMask = static_cast<uint8_t>((1u << settings.positionBits) - 1);
  d.previousByte = 0;
  d.windowFull = false;
  d.starved = false;
  d.failed = false;
  d.reserved = false;
  if (!LzmaSettingsFit(settings) || packedBytes < kLzmaSmallestStream) return Fail(d);

  uint32_t used =
      kLzmaModelProbabilities + (uint32_t{kLzmaLiteralProbabilities}
                                 << (settings.literalContextBits + settings.literalPositionBits));
  for (uint32_t i = 0; i < used; ++i) d.probabilities[i] = kProbabilityOne / 2;

  // The encoder's first byte is always 0; the next four are the code's starting value.
  RangeDecoder rc = LoadRange(d);
  rc.range = 0;
  rc.Normalize();
  bool zeroFirst = rc.code == 0;
  for (int i = 0; i < 4; ++i) {
    rc.range = 0;
    rc.Normalize();
  }
  rc.range = 0xFFFFFFFFu;
  StoreRange(d, rc);
  if (!zeroFirst || d.starved) return Fail(d);

  if (!ReserveDecoderWindow(settings.windowBytes)) {
    d.failed = true;
    return LzmaStatus::kNoWindow;
  }
  d.reserved = true;
  return LzmaStatus::kOk;
}

LzmaStatus LzmaDecode(LzmaDecoder& d, int32_t bytes, LzmaSink& sink) {
  if (d.failed || !d.reserved || bytes < 0) return Fail(d);
  uint32_t left = static_cast<uint32_t>(bytes);
  while (left > 0) {
    uint32_t start = d.position;
    uint32_t span = left < kLzmaBufferBytes ? left : kLzmaBufferBytes;
    if (span > d.windowBytes - start) span = d.windowBytes - start;
    // An end marker here is too early: the caller wants more bytes.
    if (DecodeRun(d, start + span) != Run::kDone || d.starved) return Fail(d);
    ReadWindowBytes(start, d.output, static_cast<uint16_t>(span));
    sink.Take(d.output, static_cast<uint16_t>(span));
    if (d.position == d.windowBytes) {
      d.position = 0;
      d.windowFull = true;
    }
    left -= span;
  }
  return LzmaStatus::kOk;
}

LzmaStatus LzmaFinish(LzmaDecoder& d) {
  bool ok = !d.failed && d.reserved && d.pendingLength == 0;
  if (ok) {
    // The encoder's last bytes are taken in by one more normalisation; then the code is 0.
    // If input is left, it must be an end marker, and after it the same holds.
    NormalizeOnce(d);
    bool inputLeft = d.packedLeft > 0 || d.inputNext < d.inputFill;
    if (inputLeft || d.code != 0) {
      ok = DecodeRun(d, d.position + 1) == Run::kEndMarker;
      if (ok) {
        NormalizeOnce(d);
        ok = d.code == 0 && d.packedLeft == 0 && d.inputNext == d.inputFill;
      }
    }
    ok = ok && !d.starved;
  }
  if (d.reserved) ReleaseDecoderWindow();
  d.reserved = false;
  if (!ok) return Fail(d);
  d.failed = true;  // the stream is over
  return LzmaStatus::kOk;
}
