// KEYS: puts keys into the BIOS keyboard buffer (INT 16h function 05h) for the program that
// runs next. Its command line is a list of keys, each four hex digits: scan code, then
// character code ("1C0D" is Enter, "4D00" is Right). Exit code 1 when the buffer is full.
//
// "KEYS k... - k..." also takes a snapshot: KEYS stays resident, and the first time a
// program asks INT 16h for a key while the buffer is empty it writes SCREEN.BIN (the 4000
// bytes of text memory, the 768 DAC components, the BIOS cursor column and row) and then
// puts the keys after "-" into the buffer.
#include <cstdint>

#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"
#include "platform/msdos/interrupts.h"
#include "platform/vga_ports.h"

extern "C" char __stack_top[];

// Shared with the hook's assembly, which the optimiser does not see.
extern "C" {
__attribute__((used)) uint32_t PreviousKeyboardHandler;
__attribute__((used)) uint8_t SnapshotArmed;
__attribute__((used)) uint16_t CallerStackSegment;
__attribute__((used)) uint32_t CallerStackPointer;
void KeyboardHook();
}

namespace {

constexpr uint16_t kCommandTail = 0x80;  // in the PSP: length byte, then the characters
constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kKeyboardVectorOffset = 0x16 * 4;
constexpr unsigned kMostKeys = 32;

uint16_t laterKeys[kMostKeys];
unsigned laterCount;

int HexDigit(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// False when the buffer is full.
bool PutKey(uint16_t key) {
  Registers r{};
  r.ax = 0x0500;
  r.cx = key;
  CallKeyboardBios(r);
  return Low(r.ax) == 0;
}

void Write(uint16_t handle, const void* bytes, uint16_t count) {
  Registers r{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = Near(bytes);
  CallDos(r);
}

// Runs on KEYS' own stack and segments, inside the INT 16h call of the program in front. That
// program is not inside DOS, so DOS may be called; the file uses its handle table briefly.
extern "C" __attribute__((used)) void TakeSnapshot() {
  SnapshotArmed = 0;
  static uint8_t cells[4000];
  static uint8_t dac[768];
  CopyFromFar(cells, 0xB800, 0, sizeof cells);
  PortOut(kDacReadIndexPort, 0);
  for (unsigned i = 0; i < sizeof dac; ++i) dac[i] = PortIn(kDacDataPort);
  uint16_t cursor = FarWord(kBiosData, 0x50);  // page 0: column, then row, from 0
  uint8_t position[2] = {static_cast<uint8_t>(Low(cursor) + 1),
                         static_cast<uint8_t>(High(cursor) + 1)};

  static const char kName[] = "SCREEN.BIN";
  Registers create{};
  create.ax = 0x3C00;
  create.dx = Near(kName);
  CallDos(create);
  if ((create.flags & kCarryFlag) == 0) {
    Write(create.ax, cells, sizeof cells);
    Write(create.ax, dac, sizeof dac);
    Write(create.ax, position, sizeof position);
    Registers close{};
    close.ax = 0x3E00;
    close.bx = create.ax;
    CallDos(close);
  }
  for (unsigned i = 0; i < laterCount; ++i) PutKey(laterKeys[i]);
}

}  // namespace

// Functions 00h, 01h, 10h and 11h (read and peek) with nothing in the buffer set off the
// snapshot, once; every call then goes on to the BIOS handler that was there before.
asm(".section .text.keyboard_hook,\"ax\",@progbits\n"
    ".code16\n"
    "KeyboardHook:\n"
    "  cmpb $0, %cs:SnapshotArmed\n"
    "  je 2f\n"
    "  testb $0xEE, %ah\n"  // AH is 00h, 01h, 10h or 11h
    "  jnz 2f\n"
    "  pushw %ds\n"
    "  pushw %ax\n"
    "  movw $0x40, %ax\n"
    "  movw %ax, %ds\n"
    "  movw 0x1A, %ax\n"  // head and tail of the buffer
    "  cmpw 0x1C, %ax\n"
    "  popw %ax\n"
    "  popw %ds\n"
    "  jne 2f\n"
    "  pushal\n"
    "  pushw %ds\n"
    "  pushw %es\n"
    "  pushw %fs\n"
    "  pushw %gs\n"
    "  movw %ss, %cs:CallerStackSegment\n"
    "  movl %esp, %cs:CallerStackPointer\n"
    "  movw %cs, %ax\n"
    "  movw %ax, %ss\n"
    "  movl $__stack_top, %esp\n"
    "  movw %ax, %ds\n"
    "  movw %ax, %es\n"
    "  cld\n"
    "  calll TakeSnapshot\n"
    "  movw %cs:CallerStackSegment, %ss\n"
    "  movl %cs:CallerStackPointer, %esp\n"
    "  popw %gs\n"
    "  popw %fs\n"
    "  popw %es\n"
    "  popw %ds\n"
    "  popal\n"
    "2:\n"
    "  ljmpw *%cs:PreviousKeyboardHandler\n"
    ".code16gcc\n"
    ".previous\n");

int main() {
  uint8_t length = FarByte(ProgramSegmentPrefix, kCommandTail);
  uint16_t key = 0;
  int digits = 0;
  bool snapshot = false;
  for (uint16_t i = 0; i <= length; ++i) {
    uint8_t ch = i < length ? FarByte(ProgramSegmentPrefix, kCommandTail + 1 + i) : ' ';
    if (ch == '-' && digits == 0) {
      snapshot = true;
      continue;
    }
    int d = HexDigit(ch);
    if (d >= 0) {
      key = static_cast<uint16_t>(key << 4 | d);
      ++digits;
      continue;
    }
    if (digits == 0) continue;
    if (digits != 4) return 2;
    if (snapshot) {
      if (laterCount == kMostKeys) return 2;
      laterKeys[laterCount++] = key;
    } else if (!PutKey(key)) {
      return 1;
    }
    key = 0;
    digits = 0;
  }
  if (!snapshot) return 0;

  // Resident from here on: the whole segment stays, the keyboard vector leads to the hook.
  PreviousKeyboardHandler = FarLong(0, kKeyboardVectorOffset);
  SnapshotArmed = 1;
  FarStoreLong(0, kKeyboardVectorOffset,
               static_cast<uint32_t>(ProgramSegment()) << 16 |
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&KeyboardHook)));
  RemoveInterruptHandlers();
  Registers r{};
  r.ax = 0x3100;
  r.dx = static_cast<uint16_t>(ProgramSegment() - ProgramSegmentPrefix +
                               (reinterpret_cast<uintptr_t>(__stack_top) + 15) / 16);
  CallDos(r);
  return 3;  // DOS did not keep the program
}
