// Making and changing directories, drive selection and the current directory (INT 21h
// 39h, 3Bh, 0Eh, 19h, 47h).
#include "platform/directories.h"

#include "platform/msdos/dos_call.h"
#include "platform/files/backend.h"

void MakeDirectory(TextView path, CallSite at) {
  NameCallChecked(0x3900, path, kMaxDirectoryNameLength, at);
}

void ChangeDirectory(TextView path, CallSite at) {
  if (path.length == 0) return;
  if (path.length >= 2 && path.chars[1] == ':') {
    uint8_t letter = UpCase(path.chars[0]);
    if (letter < 'A' || letter > 'Z') return IoFailed(kInvalidDrive, at);
    Registers select{};
    select.ax = 0x0E00;
    select.dx = static_cast<uint16_t>(letter - 'A');
    CallDos(select);
    // DOS selects no drive that is not there, and says so only through the default drive.
    if (DefaultDrive() != letter) return IoFailed(kInvalidDrive, at);
    if (path.length == 2) return;
  }
  NameCallChecked(0x3B00, path, kMaxDirectoryNameLength, at);
}

// DOS has no links: a directory of that name is simply entered.
void EnterSubdirectory(TextView name, CallSite at) {
  ChangeDirectory(name, at);
}

Text CurrentDirectory() {
  uint8_t drive = DefaultDrive();
  Text result;
  Clear(result);
  Append(result, drive);
  Append(result, Lit(":\\"));
  Text below;
  if (DirectoryOfDrive(drive, below)) Append(result, below);
  return result;
}
