// The emulated PC's hooks for the builder's own runs of the installer's code: no terminal,
// a virtual clock, keys from a driver, and drive C: rooted in a folder the tool chooses.
#pragma once

#include <cstdint>
#include <string>

// Drive C: is this host directory (absolute, no trailing "/"). Until it is set, drive C:
// names a folder that does not exist, so no stray file operation reaches the host.
void ToolSetDriveRoot(const std::string& hostDirectory);
// What OwnExecutablePath returns: a DOS path on drive C:.
void ToolSetOwnExecutablePath(const std::string& dosPath);

// Gives the keys and watches the run (a recording, a preview): told before the virtual clock
// moves on, whenever the program polls, waits for a key, writes the screen or names a file on
// drive C:, and before it ends or hands the screen to another program. Without one, no key
// ever comes: only code that waits for none runs so (extraction).
class ToolRunDriver {
 public:
  virtual void ClockMoving(uint64_t fromNs, uint64_t toNs) = 0;
  virtual void Polled() = 0;
  virtual void IdledUntil() = 0;
  virtual void WaitingForKey() = 0;
  virtual void ScreenWritten() = 0;
  virtual void FileNamed() = 0;
  virtual void Ending() = 0;
  virtual void HandingOver() = 0;

 protected:
  ~ToolRunDriver() = default;
};
void ToolSetDriver(ToolRunDriver* driver);

// The virtual clock, and moving it on (the driver hears of it as of any other move).
uint64_t ToolClockNs();
void ToolMoveClockTo(uint64_t ns);
