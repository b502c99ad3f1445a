// Program start on DOS: the entry code makes CS = DS = ES = SS with the stack at the top of
// the segment, clears .bss, and hands over to DosStartup, which runs main.
#include <cstdint>

#include "platform/msdos/dos_program.h"
#include "platform/msdos/start_directory.h"
#include "platform/process.h"

// The program's own main, by its symbol: C++ does not let a program name main itself.
int ProgramMain() asm("main");

using Constructor = void (*)();
extern "C" Constructor __init_array_start[];
extern "C" Constructor __init_array_end[];

uint16_t ProgramSegmentPrefix;

// At entry DS and ES hold the PSP's segment and SS:SP is what the header asked for; the
// upper half of ESP is cleared because the compiler's code addresses the stack through it.
asm(".section .text.dos_entry,\"ax\",@progbits\n"
    ".globl DosEntry\n"
    "DosEntry:\n"
    "  cli\n"
    "  movw %cs, %ax\n"
    "  movw %ax, %ss\n"
    "  movl $__stack_top, %esp\n"
    "  movw %ds, %bx\n"
    "  movw %ax, %ds\n"
    "  movw %ax, %es\n"
    "  sti\n"
    "  cld\n"
    "  movw $__bss_start, %di\n"
    "  movw $__bss_end, %cx\n"
    "  subw %di, %cx\n"
    "  xorb %al, %al\n"
    "  rep stosb\n"
    "  movzwl %bx, %eax\n"
    "  calll DosStartup\n"
    ".previous\n");

extern "C" [[noreturn]] __attribute__((regparm(1), used)) void DosStartup(uint16_t psp) {
  ProgramSegmentPrefix = psp;
  InstallInterruptHandlers();
  KeepStartDirectory();
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  EndProgram(static_cast<uint8_t>(ProgramMain()));
}
