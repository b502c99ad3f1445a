// The interrupt call: load the register set, raise the interrupt, store the registers and
// flags back. The interrupt is raised as INT does it (flags pushed, interrupts off, a far
// call through the vector), so one routine serves every vector. The stack and the data
// segments are restored from CS afterwards, since DOS 2 loses SS:SP across EXEC and some
// BIOSes change BP; EBX, ESI, EDI and EBP are kept for the compiler.
#include "platform/msdos/interrupts.h"

static_assert(sizeof(Registers) == 16, "the offsets below follow the fields");

// Used by the assembly alone.
extern "C" {
__attribute__((used)) uint32_t SavedStackPointer;
__attribute__((used)) uint32_t InterruptTarget;  // the vector's handler, segment:offset
}

asm(".section .text.CallInterrupt,\"ax\",@progbits\n"
    ".globl CallInterrupt\n"
    ".type CallInterrupt, @function\n"
    "CallInterrupt:\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %eax\n"
    "  movl %eax, %ebp\n"
    "  xorw %ax, %ax\n"
    "  movw %ax, %fs\n"
    "  movzbw %dl, %bx\n"
    "  shlw $2, %bx\n"
    "  movl %fs:(%bx), %eax\n"
    "  movl %eax, %cs:InterruptTarget\n"
    "  movw 12(%ebp), %ax\n"
    "  testw %ax, %ax\n"
    "  jz 1f\n"
    "  movw %ax, %es\n"
    "1:\n"
    "  movw 2(%ebp), %bx\n"
    "  movw 4(%ebp), %cx\n"
    "  movw 6(%ebp), %dx\n"
    "  movw 8(%ebp), %si\n"
    "  movw 10(%ebp), %di\n"
    "  movw 0(%ebp), %ax\n"
    "  movl %esp, %cs:SavedStackPointer\n"
    "  pushfw\n"
    "  cli\n"
    "  lcallw *%cs:InterruptTarget\n"
    "  cli\n"
    "  movw %cs, %bp\n"
    "  movw %bp, %ss\n"
    "  movl %cs:SavedStackPointer, %esp\n"
    "  movw %bp, %ds\n"
    "  sti\n"
    "  cld\n"
    "  popl %ebp\n"
    "  pushfw\n"
    "  popw 14(%ebp)\n"
    "  movw %ax, 0(%ebp)\n"
    "  movw %bx, 2(%ebp)\n"
    "  movw %cx, 4(%ebp)\n"
    "  movw %dx, 6(%ebp)\n"
    "  movw %si, 8(%ebp)\n"
    "  movw %di, 10(%ebp)\n"
    "  movw %es, 12(%ebp)\n"
    "  movw %ds, %ax\n"
    "  movw %ax, %es\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  retl\n"
    ".size CallInterrupt, . - CallInterrupt\n"
    ".previous\n");
