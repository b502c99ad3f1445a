// The builder's backend of the emulated PC. A driver, when there is one, gives the keys;
// nothing is presented, the screen is read from ThePc by the tool itself.
#include "tools/engine/tool_backend.h"

#include <cstdio>

#include "platform/charset/host_text.h"
#include "platform/pc/machine.h"
#include "platform/process.h"

namespace {

constexpr uint64_t kPollNs = 1000;  // so that polling loops see time move

uint64_t clockNs = 0;
std::string driveRoot = "/nonexistent/mksfx-no-drive";
std::string ownExecutablePath;
ToolRunDriver* driver = nullptr;

}  // namespace

void ToolSetDriveRoot(const std::string& hostDirectory) {
  driveRoot = hostDirectory;
}

void ToolSetOwnExecutablePath(const std::string& dosPath) {
  ownExecutablePath = dosPath;
}

void ToolSetDriver(ToolRunDriver* newDriver) {
  driver = newDriver;
}

uint64_t ToolClockNs() {
  return clockNs;
}

void ToolMoveClockTo(uint64_t ns) {
  if (ns <= clockNs) return;
  if (driver != nullptr) driver->ClockMoving(clockNs, ns);
  clockNs = ns;
}

uint64_t BackendNowNs() {
  return clockNs;
}

void BackendIdleUntil(uint64_t ns) {
  if (driver != nullptr) driver->IdledUntil();
  ToolMoveClockTo(ns);
}

void BackendPoll() {
  ToolMoveClockTo(clockNs + kPollNs);
  if (driver != nullptr) driver->Polled();
}

void BackendScreenWritten() {
  if (driver != nullptr) driver->ScreenWritten();
}

void BackendWaitForKey() {
  if (driver != nullptr) driver->WaitingForKey();
}

void BackendConsoleStart() {}

void BackendBeforeExit() {
  if (driver != nullptr) driver->Ending();
  std::fflush(stdout);
}

void BackendSuspend() {
  if (driver != nullptr) driver->HandingOver();
}
void BackendResume() {}

// Asked whenever a DOS path is resolved, so once for every file operation by name.
const char* BackendDriveRoot() {
  if (driver != nullptr) driver->FileNamed();
  return driveRoot.c_str();
}

Text OwnExecutablePath() {
  return TextOf(ownExecutablePath);
}
