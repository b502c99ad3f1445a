// KEYS: puts keys into the BIOS keyboard buffer (INT 16h function 05h) for the program that
// runs next. Its command line is a list of keys, each four hex digits: scan code, then
// character code ("1C0D" is Enter, "4D00" is Right). Exit code 1 when the buffer is full.
#include <cstdint>

#include "platform/dos/dos_program.h"
#include "platform/dos/far_memory.h"
#include "platform/dos/interrupts.h"

namespace {

constexpr uint16_t kCommandTail = 0x80;  // in the PSP: length byte, then the characters

int HexDigit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

int main() {
  uint8_t length = FarByte(ProgramSegmentPrefix, kCommandTail);
  uint16_t key = 0;
  int digits = 0;
  for (uint16_t i = 0; i <= length; ++i) {
    uint8_t ch = i < length ? FarByte(ProgramSegmentPrefix, kCommandTail + 1 + i) : ' ';
    int d = HexDigit(ch);
    if (d >= 0) {
      key = static_cast<uint16_t>(key << 4 | d);
      ++digits;
      continue;
    }
    if (digits == 0) continue;
    if (digits != 4) return 2;
    Registers r{};
    r.ax = 0x0500;
    r.cx = key;
    CallKeyboardBios(r);
    if (Low(r.ax) != 0) return 1;  // the buffer is full
    key = 0;
    digits = 0;
  }
  return 0;
}
