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

// The register set's address travels in EAX whatever the default convention is.
#define SFX_REGISTER_CALL __attribute__((regparm(1)))

extern "C" {
void CallDos(Registers& r) SFX_REGISTER_CALL;           // INT 21h
void CallVideoBios(Registers& r) SFX_REGISTER_CALL;     // INT 10h
void CallKeyboardBios(Registers& r) SFX_REGISTER_CALL;  // INT 16h
}

// Offsets into the program's segment as DOS takes them in DX, SI, DI or BX.
inline uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}
