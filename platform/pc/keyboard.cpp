// The BIOS type-ahead buffer: a ring of 15 keys, as the 32-byte buffer at 40:1Eh holds
// (one slot always stays free to tell full from empty).
#include "platform/pc/keyboard.h"

void ResetKeyboard(KeyboardBuffer& kb) {
  for (unsigned i = 0; i < kTypeAheadKeys; ++i) {
    kb.ascii[i] = 0;
    kb.scan[i] = 0;
  }
  kb.head = 0;
  kb.count = 0;
  kb.scanOwed = false;
  kb.owedScan = 0;
  kb.breakNoted = false;
}

bool PushKey(KeyboardBuffer& kb, uint8_t ascii, uint8_t scan) {
  if (kb.count >= kTypeAheadKeys) return false;
  unsigned slot = (kb.head + kb.count) % kTypeAheadKeys;
  kb.ascii[slot] = ascii;
  kb.scan[slot] = scan;
  ++kb.count;
  return true;
}

bool KeyWaiting(const KeyboardBuffer& kb) {
  return kb.scanOwed || kb.count > 0;
}

uint8_t PopKeyCode(KeyboardBuffer& kb) {
  if (kb.scanOwed) {
    kb.scanOwed = false;
    return kb.owedScan;
  }
  if (kb.count == 0) return 0;
  uint8_t ascii = kb.ascii[kb.head];
  uint8_t scan = kb.scan[kb.head];
  kb.head = static_cast<uint8_t>((kb.head + 1) % kTypeAheadKeys);
  --kb.count;
  // A key without a character code reads as 0 now and its scan code on the next read.
  if (ascii == 0) {
    kb.scanOwed = true;
    kb.owedScan = scan;
  }
  return ascii;
}

void FlushKeyboard(KeyboardBuffer& kb) {
  kb.head = 0;
  kb.count = 0;
  kb.scanOwed = false;
}
