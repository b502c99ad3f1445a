// BarStepCells on the IEEE-754 bit pattern of the double.
//
// Written with ten decimals, the whole part of |v| goes up by one exactly when the fraction
// f rounds up to 1.0000000000, that is when 1 - f <= 0.5e-10 (no double lies exactly on that
// tie). With |v| = M / 2^k, the fraction is F / 2^k and the test is (2^k - F) * 2e10 <= 2^k.
#include "release/bar_step.h"

namespace {

constexpr uint64_t kMantissaMask = (uint64_t{1} << 52) - 1;
constexpr unsigned kExponentAllOnes = 0x7FF;
constexpr int kExponentBias = 1075;  // 1023 + the 52 mantissa bits
constexpr uint64_t kTwiceTenToTheTen = 20000000000ull;
// A gap of 2^29 or more never rounds up (2^29 * 2e10 > 2^53 >= 2^k); a smaller one keeps the
// product below 2^64.
constexpr uint64_t kLargestRoundingGap = uint64_t{1} << 29;

bool RoundsUpToNextWhole(uint64_t fraction, unsigned fractionBits) {
  uint64_t one = uint64_t{1} << fractionBits;
  uint64_t gap = one - fraction;
  if (gap >= kLargestRoundingGap) return false;
  return gap * kTwiceTenToTheTen <= one;
}

}  // namespace

int16_t BarStepCells(double barStep) {
  uint64_t bits = __builtin_bit_cast(uint64_t, barStep);
  bool negative = (bits >> 63) != 0;
  unsigned exponent = static_cast<unsigned>(bits >> 52) & kExponentAllOnes;
  uint64_t mantissa = bits & kMantissaMask;
  if (exponent == kExponentAllOnes) return 0;  // NaN or infinity

  // |barStep| = mantissa * 2^power.
  int power;
  if (exponent == 0) {
    power = 1 - kExponentBias;  // subnormal: no hidden bit
  } else {
    mantissa |= uint64_t{1} << 52;
    power = static_cast<int>(exponent) - kExponentBias;
  }

  uint64_t whole;
  if (mantissa == 0) {
    whole = 0;
  } else if (power >= 0) {
    whole = uint64_t{1} << 52;  // at least 2^52: beyond any 16-bit count
  } else if (power < -53) {
    whole = 0;  // below 0.5, far from rounding up
  } else {
    unsigned fractionBits = static_cast<unsigned>(-power);
    whole = mantissa >> fractionBits;
    uint64_t fraction = mantissa & ((uint64_t{1} << fractionBits) - 1);
    if (RoundsUpToNextWhole(fraction, fractionBits)) ++whole;
  }

  if (negative)
    return whole >= 32768 ? INT16_MIN : static_cast<int16_t>(-static_cast<int32_t>(whole));
  return whole >= 32767 ? INT16_MAX : static_cast<int16_t>(whole);
}
