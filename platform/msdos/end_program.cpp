// Ending the program, whatever the way (the end, a run-time error, Ctrl-Break): the text
// memory gets what was stored through TextBuffer, the start directory, the cursor shape and
// the interrupt vectors are given back, and DOS ends the process with the code.
#include "platform/msdos/cursor_shape.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/interrupts.h"
#include "platform/msdos/start_directory.h"
#include "platform/msdos/text_memory.h"
#include "platform/process.h"

void EndProgram(uint8_t code) {
  SettleTextBuffer();
  // While the critical-error handler is still there: a drive that fails now asks nobody.
  ReturnToStartDirectory();
  ShowStartCursorShape();
  RemoveInterruptHandlers();
  Registers r{};
  r.ax = Word(0x4C, code);
  CallDos(r);
  __builtin_unreachable();
}
