// The start directory kept as "C:\" and what INT 21h 47h gives below the root, so that one
// call of 3Bh on the whole path takes it back after 0Eh has selected its drive.
#include "platform/msdos/start_directory.h"

#include "platform/msdos/interrupts.h"
#include "platform/files/backend.h"

namespace {

constexpr uint8_t kDriveAndRoot = 3;
// DOS writes at most 64 bytes below the root, the NUL included. Empty: nothing noted.
char startPath[kDriveAndRoot + 64];

}  // namespace

void KeepStartDirectory() {
  const uint8_t drive = DefaultDrive();
  Registers r{};
  r.ax = 0x4700;
  r.dx = static_cast<uint16_t>(drive - 'A' + 1);
  r.si = Near(startPath + kDriveAndRoot);
  CallDos(r);
  if ((r.flags & kCarryFlag) != 0) return;
  startPath[0] = static_cast<char>(drive);
  startPath[1] = ':';
  startPath[2] = '\\';
}

// Failures are ignored: the program is ending, and nobody is left to tell.
void ReturnToStartDirectory() {
  if (startPath[0] == 0) return;
  Registers r{};
  r.ax = 0x0E00;
  r.dx = static_cast<uint16_t>(startPath[0] - 'A');
  CallDos(r);
  r.ax = 0x3B00;
  r.dx = Near(startPath);
  CallDos(r);
}
