// The run-time error report on DOS: written to handle 1 so that it can be redirected, ended
// by a DOS line break, then the program ends as any other does.
#include "platform/msdos/interrupts.h"
#include "platform/files/backend.h"
#include "platform/process.h"

void StartReport() {
  EraseScratchFiles();
}

void WriteReport(const char* chars, uint16_t count) {
  constexpr uint16_t kStandardOutput = 1;
  Registers r{};
  r.ax = 0x4000;
  r.bx = kStandardOutput;
  r.cx = count;
  r.dx = Near(chars);
  CallDos(r);  // nothing is left to do about a failed report
}

void EndReport(uint8_t code) {
  WriteReport("\r\n", 2);
  EndProgram(code);
}
