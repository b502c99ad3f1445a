// Register sets for the BIOS and DOS software interrupts, and the calls that raise them.
// ES is the program's segment unless es says otherwise; DS, SS and SP survive every call.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
  uint16_t si;
  uint16_t di;
  uint16_t es;     // 0: the program's segment; after the call, what the interrupt left in ES
  uint16_t flags;  // after the call
};

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

constexpr uint8_t High(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
constexpr uint8_t Low(uint16_t word) {
  return static_cast<uint8_t>(word);
}
constexpr uint16_t Word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high << 8 | low);
}

// Raises interrupt vector with the register set. Its address travels in EAX and the vector
// in EDX whatever the default convention is.
extern "C" void CallInterrupt(Registers& r, uint8_t vector) __attribute__((regparm(2)));

inline void CallDos(Registers& r) {
  CallInterrupt(r, 0x21);
}
inline void CallVideoBios(Registers& r) {
  CallInterrupt(r, 0x10);
}
inline void CallKeyboardBios(Registers& r) {
  CallInterrupt(r, 0x16);
}

// Offsets into the program's segment as DOS takes them in DX, SI, DI or BX.
inline uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}
