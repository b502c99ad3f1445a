// Find-first (INT 21h 4Eh) with the directory attribute, into a DTA of the program's own.
#include "platform/directories.h"
#include "platform/msdos/dos_call.h"

namespace {
constexpr uint16_t kDirectoryAttribute = 0x10;
uint8_t findData[43];  // DOS fills it with what it found
}  // namespace

uint16_t FindEntry(TextView path) {
  Registers dta{};
  dta.ax = 0x1A00;
  dta.dx = Near(findData);
  CallDos(dta);
  Registers r;
  if (NameCall(0x4E00, kDirectoryAttribute, path, kMaxDirectoryNameLength, r)) return kIoOk;
  return r.ax;
}
