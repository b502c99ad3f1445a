// The trampoline of the platform stack. A stub puts the real function in r11 and jumps here
// with the caller's arguments untouched in their registers; the trampoline keeps the
// caller's stack pointer in rbp, calls the function on the platform stack and returns on
// the caller's stack. Only the return address and rbp (16 bytes) stay on the caller's stack.
#include "tests/installer/footprint/platform_stack.h"

extern "C" {
uintptr_t footprintPlatformStackTop = 0;
uint64_t* footprintPlatformCallCount = nullptr;
}

asm(R"(.text
  .globl FootprintPlatformCall
  .type FootprintPlatformCall, @function
FootprintPlatformCall:
  movq footprintPlatformStackTop(%rip), %r10
  testq %r10, %r10
  jnz 1f
  jmpq *%r11
1:
  pushq %rbp
  movq %rsp, %rbp
  movq %r10, %rsp
  movq footprintPlatformCallCount(%rip), %r10
  testq %r10, %r10
  jz 2f
  addq $1, (%r10)
2:
  callq *%r11
  movq %rbp, %rsp
  popq %rbp
  retq
)");
