// The virtual backend's hooks of the emulated PC: each moves the clock as the program's
// waits and polls ask and tells the driver, when there is one.
#include "platform/virtual/virtual_backend.h"

#include <cstdio>

#include "platform/charset/host_text.h"
#include "platform/pc/machine.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/presented_files.h"
#include "platform/process.h"

namespace {

constexpr uint64_t kPollNs = 1000;  // so that polling loops see time move

uint64_t clockNs = 0;
std::string driveRoot = "/nonexistent/sfx-no-drive";
std::string ownExecutablePath;
// Borrowed, never deleted here: whoever sets it must keep it alive until it is replaced. Null is
// allowed, so each hook tests it before calling.
VirtualRunDriver* driver = nullptr;

}  // namespace

void VirtualSetDriver(VirtualRunDriver* newDriver) {
  driver = newDriver;
}

void VirtualSetDriveRoot(const std::string& hostDirectory) {
  driveRoot = hostDirectory;
}

// The root changes only once the confinement holds; on failure drive C: stays where it was.
bool VirtualConfineDrive(const std::string& hostDirectory) {
  if (!HostConfineBeneath(hostDirectory.c_str())) return false;
  driveRoot = hostDirectory;
  return true;
}

void VirtualPresentFileRange(const std::string& hostDirectory, const std::string& name, int fd,
                             int64_t offset) {
  PresentFileRange(hostDirectory, name, fd, offset);
}

void VirtualSetOwnExecutablePath(const std::string& dosPath) {
  ownExecutablePath = dosPath;
}

uint64_t VirtualClockNs() {
  return clockNs;
}

// The driver hears of a move before it happens, so VirtualClockNs still gives the old time inside
// ClockMoving. At 5000, a move to 3000 is ignored without telling the driver, while one to 8000
// reports (5000, 8000).
void VirtualMoveClockTo(uint64_t ns) {
  if (ns <= clockNs) return;
  if (driver != nullptr) driver->ClockMoving(clockNs, ns);
  clockNs = ns;
}

// The one way back for the clock; the driver is not told.
void VirtualResetClock() {
  clockNs = 0;
}

void VirtualPowerOn() {
  ResetPc(ThePc);
}

const TextScreen& VirtualScreen() {
  return ThePc.screen;
}

const VgaDac& VirtualDac() {
  return ThePc.dac;
}

bool VirtualKeyPending() {
  return KeyOrBreakWaiting(ThePc.keyboard);
}

bool VirtualTypeKey(uint8_t ascii, uint8_t scan) {
  return PushKey(ThePc.keyboard, ascii, scan);
}

void VirtualPressBreak() {
  ThePc.keyboard.breakNoted = true;
}

uint64_t BackendNowNs() {
  return clockNs;
}

void BackendIdleUntil(uint64_t ns) {
  // Must come before the move: the test driver compares toNs with the current clock to see whether
  // time will pass, and afterwards the two would be equal.
  if (driver != nullptr) driver->IdledUntil(ns);
  VirtualMoveClockTo(ns);
}

void BackendPoll() {
  // Time moves first, so Polled sees the new clock. Polled need not return: the test driver ends a
  // starved program from there.
  VirtualMoveClockTo(clockNs + kPollNs);
  if (driver != nullptr) driver->Polled();
}

void BackendScreenWritten() {
  if (driver != nullptr) driver->ScreenWritten();
}

// Does no waiting itself and leaves the clock alone. The driver supplies a key or ends the
// program; without a driver this returns at once.
void BackendWaitForKey() {
  if (driver != nullptr) driver->WaitingForKey();
}

void BackendConsoleStart() {}

void BackendBeforeExit() {
  // Flushed first, so the program's output is out before the driver acts on the end.
  std::fflush(stdout);
  if (driver != nullptr) driver->Ending();
}

void BackendSuspend() {
  if (driver != nullptr) driver->HandingOver();
}
void BackendResume() {}

// Asked whenever a DOS path is resolved, so once for every file operation by name.
const char* BackendDriveRoot() {
  // Told before the root is read, so a root the driver sets in FileNamed already counts for this
  // path. The returned pointer holds only until driveRoot is next changed.
  if (driver != nullptr) driver->FileNamed();
  return driveRoot.c_str();
}

Text OwnExecutablePath() {
  return TextOf(ownExecutablePath);
}
