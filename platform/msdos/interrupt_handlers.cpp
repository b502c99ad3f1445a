// Ctrl-Break and critical-error handlers. Ctrl-Break only notes the break: the console acts
// on it at its next write or key read. A critical error is answered with "fail", so the DOS
// call in progress returns an error and nobody is asked "Abort, Retry, Fail?".
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"

// Also stored by the handlers' assembly, which the optimiser does not see.
extern "C" {
__attribute__((used)) volatile uint8_t BreakNoted;
__attribute__((used)) volatile uint8_t DeviceErrorSeen;
__attribute__((used)) volatile uint8_t LastDeviceError;
}

namespace {

constexpr uint8_t kBiosBreakVector = 0x1B;      // the BIOS keyboard handler saw Ctrl-Break
constexpr uint8_t kDosBreakVector = 0x23;       // DOS saw ^C during one of its calls
constexpr uint8_t kCriticalErrorVector = 0x24;  // a device failed during a DOS call
constexpr unsigned kHookedCount = 3;
constexpr uint8_t kHookedVectors[kHookedCount] = {kBiosBreakVector, kDosBreakVector,
                                                  kCriticalErrorVector};
uint32_t savedVectors[kHookedCount];
bool installed;

// Both run with any DS: the flags are reached through CS, the program's segment. DOS takes
// the answer to a critical error from AL (3 = fail); DI's low byte is the device error.
asm(".section .text.interrupt_handlers,\"ax\",@progbits\n"
    "BreakHandler:\n"
    "  movb $1, %cs:BreakNoted\n"
    "  iretw\n"
    "CriticalErrorHandler:\n"
    "  movw %di, %ax\n"
    "  movb %al, %cs:LastDeviceError\n"
    "  movb $1, %cs:DeviceErrorSeen\n"
    "  movb $3, %al\n"
    "  iretw\n"
    ".previous\n");

extern "C" void BreakHandler();
extern "C" void CriticalErrorHandler();

uint16_t VectorOffset(uint8_t vector) {
  return static_cast<uint16_t>(vector * 4u);
}

uint32_t FarAddressOf(void (*handler)()) {
  return static_cast<uint32_t>(ProgramSegment()) << 16 |
         static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

}  // namespace

void InstallInterruptHandlers() {
  if (installed) return;
  for (unsigned i = 0; i < kHookedCount; ++i)
    savedVectors[i] = FarLong(0, VectorOffset(kHookedVectors[i]));
  FarStoreLong(0, VectorOffset(kBiosBreakVector), FarAddressOf(BreakHandler));
  FarStoreLong(0, VectorOffset(kDosBreakVector), FarAddressOf(BreakHandler));
  FarStoreLong(0, VectorOffset(kCriticalErrorVector), FarAddressOf(CriticalErrorHandler));
  installed = true;
}

void RemoveInterruptHandlers() {
  if (!installed) return;
  for (unsigned i = 0; i < kHookedCount; ++i)
    FarStoreLong(0, VectorOffset(kHookedVectors[i]), savedVectors[i]);
  installed = false;
}
