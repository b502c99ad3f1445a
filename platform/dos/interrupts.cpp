// The interrupt calls: load the register set, raise the interrupt, store the registers and
// flags back. EBP, EBX, ESI and EDI are kept for the compiler; some BIOSes change BP.
#include "platform/dos/interrupts.h"

// Offsets of the fields in Registers.
static_assert(sizeof(Registers) == 14);

// EAX arrives holding the register set's address. It is copied to EBP as the base for the loads
// and also pushed, because the interrupt may come back with BP changed; the popl %ebp right after
// it recovers the address before any result is stored. cld restores the clear direction flag that
// compiled code relies on. Only moves, pops and cld stand between the interrupt and pushfw, and
// none of them alters carry or zero, so pushfw still captures the interrupt's own values.
#define SFX_INTERRUPT_CALL(name, vector) \
  ".section .text." #name                \
  ",\"ax\",@progbits\n"                  \
  ".globl " #name                        \
  "\n"                                   \
  ".type " #name ", @function\n" #name   \
  ":\n"                                  \
  "  pushl %ebp\n"                       \
  "  pushl %ebx\n"                       \
  "  pushl %esi\n"                       \
  "  pushl %edi\n"                       \
  "  pushl %eax\n"                       \
  "  movl %eax, %ebp\n"                  \
  "  movw 2(%ebp), %bx\n"                \
  "  movw 4(%ebp), %cx\n"                \
  "  movw 6(%ebp), %dx\n"                \
  "  movw 8(%ebp), %si\n"                \
  "  movw 10(%ebp), %di\n"               \
  "  movw 0(%ebp), %ax\n"                \
  "  int $" #vector                      \
  "\n"                                   \
  "  cld\n"                              \
  "  popl %ebp\n"                        \
  "  movw %ax, 0(%ebp)\n"                \
  "  movw %bx, 2(%ebp)\n"                \
  "  movw %cx, 4(%ebp)\n"                \
  "  movw %dx, 6(%ebp)\n"                \
  "  movw %si, 8(%ebp)\n"                \
  "  movw %di, 10(%ebp)\n"               \
  "  pushfw\n"                           \
  "  popw 12(%ebp)\n"                    \
  "  popl %edi\n"                        \
  "  popl %esi\n"                        \
  "  popl %ebx\n"                        \
  "  popl %ebp\n"                        \
  "  retl\n"                             \
  ".size " #name ", . - " #name          \
  "\n"                                   \
  ".previous\n"

// INT takes its vector as an immediate operand, so each vector needs a routine of its own. The
// labels are unmangled and match the extern "C" declarations.
asm(SFX_INTERRUPT_CALL(CallDos, 0x21) SFX_INTERRUPT_CALL(CallVideoBios, 0x10)
        SFX_INTERRUPT_CALL(CallKeyboardBios, 0x16));
