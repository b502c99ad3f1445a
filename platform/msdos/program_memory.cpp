// The program's memory block: cut to its one segment when memory beyond it is wanted.
#include "platform/msdos/dos_call.h"
#include "platform/msdos/dos_program.h"

extern "C" char __stack_top[];  // the end of the program's segment, from the linker script

uint16_t ShrinkToSegment() {
  uint16_t segmentParagraphs =
      static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__stack_top) + 15) / 16);
  Registers r{};
  r.ax = 0x4A00;
  r.bx = static_cast<uint16_t>(ProgramSegment() - ProgramSegmentPrefix + segmentParagraphs);
  r.es = ProgramSegmentPrefix;
  return DosCallSucceeded(r) ? 0 : r.ax;
}
