// The I/O checking switch and the run-time error report: "Runtime error 100 at
// package/unpack.cpp:52." and the backend's line break, then the program ends.
#include "platform/io_check.h"

#include "platform/files/backend.h"

namespace {

bool ioChecking = true;
uint16_t pendingIoError = kIoOk;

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
  StartReport();
  char number[12];
  char* end = number + sizeof number;
  char* codeDigits = Digits(end, code, 3);
  WriteReport("Runtime error ", 14);
  WriteReport(codeDigits, static_cast<uint16_t>(end - codeDigits));
  WriteReport(" at ", 4);
  WriteReport(at.file, LengthOf(at.file));
  // ":LINE." goes out as one piece.
  end[-1] = '.';
  char* lineDigits = Digits(end - 1, at.line, 1);
  *--lineDigits = ':';
  WriteReport(lineDigits, static_cast<uint16_t>(end - lineDigits));
  EndReport(static_cast<uint8_t>(code));
}
