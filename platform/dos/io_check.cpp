// The I/O checking switch and the run-time error report, written to handle 1 so that it
// can be redirected: "Runtime error 100 at package/unpack.cpp:52." and a DOS line break.
#include "platform/io_check.h"

#include "platform/dos/interrupts.h"
#include "platform/process.h"

namespace {

bool ioChecking = true;
uint16_t pendingIoError = kIoOk;

constexpr uint16_t kStandardOutput = 1;

void WriteOut(const char* chars, uint16_t count) {
  Registers r{};
  r.ax = 0x4000;
  r.bx = kStandardOutput;
  r.cx = count;
  r.dx = Near(chars);
  CallDos(r);  // nothing is left to do about a failed report
}

uint16_t LengthOf(const char* s) {
  uint16_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The decimal digits of value, at least minDigits of them, ending before end.
char* Digits(char* end, uint32_t value, unsigned minDigits) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || static_cast<unsigned>(end - p) < minDigits);
  return p;
}

}  // namespace

void SetIoChecking(bool on) {
  ioChecking = on;
}

uint16_t TakeIoError() {
  uint16_t code = pendingIoError;
  pendingIoError = kIoOk;
  return code;
}

void IoFailed(uint16_t code, CallSite at) {
  if (ioChecking) RunError(code, at);
  pendingIoError = code;
}

void RunError(uint16_t code, CallSite at) {
  char number[12];
  char* end = number + sizeof number;
  char* codeDigits = Digits(end, code, 3);
  WriteOut("Runtime error ", 14);
  WriteOut(codeDigits, static_cast<uint16_t>(end - codeDigits));
  WriteOut(" at ", 4);
  WriteOut(at.file, LengthOf(at.file));
  char* lineDigits = Digits(end, at.line, 1);
  *--lineDigits = ':';
  WriteOut(lineDigits, static_cast<uint16_t>(end - lineDigits));
  WriteOut(".\r\n", 3);
  EndProgram(static_cast<uint8_t>(code));
}
