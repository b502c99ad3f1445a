// The emulated BIOS keyboard: a 15-key type-ahead buffer of (character, scan code) pairs,
// the scan code still owed after a 0 was read, and a noted Ctrl-Break.
#pragma once

#include <cstdint>

constexpr unsigned kTypeAheadKeys = 15;

struct KeyboardBuffer {
  uint8_t ascii[kTypeAheadKeys];
  uint8_t scan[kTypeAheadKeys];
  uint8_t head;   // index of the oldest key
  uint8_t count;  // keys waiting
  bool scanOwed;  // a 0 was read; the next read returns owedScan
  uint8_t owedScan;
  bool breakNoted;  // Ctrl-Break pressed, not yet acted on
};

void ResetKeyboard(KeyboardBuffer& kb);
// Adds a key; false (and nothing stored) when the buffer is full.
bool PushKey(KeyboardBuffer& kb, uint8_t ascii, uint8_t scan);
// A code is ready: an owed scan code or a key in the buffer.
bool KeyWaiting(const KeyboardBuffer& kb);
// A code is ready or a Ctrl-Break is noted: either ends a wait for a key.
inline bool KeyOrBreakWaiting(const KeyboardBuffer& kb) {
  return KeyWaiting(kb) || kb.breakNoted;
}
// Takes the next code (ascii, or the owed scan code after a 0). Only when KeyWaiting.
uint8_t PopKeyCode(KeyboardBuffer& kb);
// Empties the buffer, including an owed scan code.
void FlushKeyboard(KeyboardBuffer& kb);
