// The exit key set's membership bits.
#include "screen/exit_key_set.h"

// Sets and tests a code's bit with the same shift and mask: 27 is bit 3 of bits[3], and 255 is the
// last, bit 7 of bits[31].
void AddExitKey(ExitKeySet& set, uint8_t code) {
  set.bits[code >> 3] = static_cast<uint8_t>(set.bits[code >> 3] | (1u << (code & 7)));
}

bool IsExitKey(const ExitKeySet& set, uint8_t code) {
  return (set.bits[code >> 3] & (1u << (code & 7))) != 0;
}

ExitKeySet ExitKeysFrom(const uint8_t* codes, uint8_t count) {
  // Must start zeroed, since AddExitKey only sets bits; a repeated code changes nothing.
  ExitKeySet set{};
  for (uint8_t i = 0; i < count; ++i) AddExitKey(set, codes[i]);
  return set;
}
