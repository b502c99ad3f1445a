// The default drive (INT 21h 19h) and a drive's current directory (INT 21h 47h). DOS names
// have no case, so how a path was spelled before its expansion tells nothing.
#include "platform/msdos/dos_call.h"
#include "platform/files/backend.h"

uint8_t DefaultDrive() {
  Registers r{};
  r.ax = 0x1900;
  CallDos(r);
  return static_cast<uint8_t>('A' + Low(r.ax));
}

bool DirectoryOfDrive(uint8_t drive, Text& below) {
  char buffer[64];  // DOS writes at most 64 bytes, the NUL included
  Registers r{};
  r.ax = 0x4700;
  r.dx = static_cast<uint16_t>(drive - 'A' + 1);
  r.si = Near(buffer);
  Clear(below);
  if (!DosCallSucceeded(r)) return false;
  for (unsigned i = 0; i < sizeof buffer && buffer[i] != 0; ++i)
    Append(below, static_cast<uint8_t>(buffer[i]));
  return true;
}

void NoteExpandedPath(TextView, TextView) {}
