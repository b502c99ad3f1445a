// The virtual backend of the emulated PC, for every run that is not on a terminal (the tests,
// the builder's extraction, preview and recording): nothing is presented, a virtual clock,
// drive C: rooted in a host folder, and a driver that gives the keys and watches the run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/display.h"

// Told whenever the virtual clock moves on, the program polls, idles, waits for a key, writes
// the screen or names a file on drive C:, and before it ends or hands the screen to another
// program. Without one, no key ever comes: only code that waits for none runs so.
class VirtualRunDriver {
 public:
  virtual void ClockMoving(uint64_t /*fromNs*/, uint64_t /*toNs*/) {}
  virtual void Polled() {}
  // Before the clock moves on to toNs (it may already be past it).
  virtual void IdledUntil(uint64_t /*toNs*/) {}
  virtual void WaitingForKey() {}
  virtual void ScreenWritten() {}
  virtual void FileNamed() {}
  virtual void Ending() {}
  virtual void HandingOver() {}

 protected:
  ~VirtualRunDriver() = default;
};
void VirtualSetDriver(VirtualRunDriver* driver);

// Drive C: is this host directory (absolute, no trailing "/"). Until it is set, drive C:
// names a folder that does not exist, so no stray file operation reaches the host.
void VirtualSetDriveRoot(const std::string& hostDirectory);
// Drive C: as above, and every file operation from here on stays beneath that directory (a
// canonical path), following no symbolic link at any depth: a link planted in it while the
// program runs redirects nothing. False with errno when it cannot be opened.
bool VirtualConfineDrive(const std::string& hostDirectory);
// Opening name in hostDirectory (beneath drive C:) for reading opens the bytes of fd from
// offset to its end, as a file that starts there: the builder's engine reads an installer's
// package where it lies. Erasing or creating the name ends that; one name at a time.
void VirtualPresentFileRange(const std::string& hostDirectory, const std::string& name, int fd,
                             int64_t offset);
// What OwnExecutablePath returns: a DOS path on drive C:.
void VirtualSetOwnExecutablePath(const std::string& dosPath);

// The virtual clock, moved on only by the program's waits and polls and by the driver. A
// move is told to the driver like any other; the clock never goes back but by a reset.
uint64_t VirtualClockNs();
void VirtualMoveClockTo(uint64_t ns);
void VirtualResetClock();

// The emulated PC the program runs on, as the driver meets it: powered on before a run, its
// screen and palette read between the program's steps, keys typed on its keyboard.
void VirtualPowerOn();
const TextScreen& VirtualScreen();
const VgaDac& VirtualDac();
// A key, or a Ctrl-Break, that the program has not taken yet.
bool VirtualKeyPending();
// False, and nothing typed, when the type-ahead buffer is full.
bool VirtualTypeKey(uint8_t ascii, uint8_t scan);
void VirtualPressBreak();
