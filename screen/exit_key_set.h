// The set of key codes that end a line edit: any subset of the 256 codes, one bit each.
#pragma once

#include <cstdint>

// Bit (code AND 7) of bits[code / 8] is set when code is a member. ExitKeySet{} is empty.
struct ExitKeySet {
  uint8_t bits[32];
};

void AddExitKey(ExitKeySet& set, uint8_t code);
bool IsExitKey(const ExitKeySet& set, uint8_t code);

// The set holding the count codes at codes.
ExitKeySet ExitKeysFrom(const uint8_t* codes, uint8_t count);

// The set of the codes given: ExitKeysOf(13, 27).
template <typename... Codes>
ExitKeySet ExitKeysOf(Codes... codes) {
  // One spare element keeps the array legal when no code is given.
  const uint8_t list[sizeof...(codes) + 1] = {static_cast<uint8_t>(codes)..., 0};
  return ExitKeysFrom(list, static_cast<uint8_t>(sizeof...(codes)));
}
