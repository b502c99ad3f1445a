// Erasing and renaming files (INT 21h 41h, 56h); DOS refuses a rename onto an existing name.
#include "platform/msdos/dos_call.h"
#include "platform/files.h"

void EraseFile(TextView name, CallSite at) {
  NameCallChecked(0x4100, name, kMaxFileNameLength, at);
}

void ChangeFileName(TextView oldName, TextView newName, CallSite at) {
  DosName from = DosNameOf(oldName, kMaxFileNameLength);
  DosName to = DosNameOf(newName, kMaxFileNameLength);
  Registers r{};
  r.ax = 0x5600;
  r.dx = Near(from.chars);
  r.di = Near(to.chars);  // ES:DI, ES being the program's segment
  if (!DosCallSucceeded(r)) IoFailed(r.ax, at);
}
