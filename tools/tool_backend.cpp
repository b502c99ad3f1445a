// The builder's backend of the emulated PC. Whenever the installer's code waits for a key,
// Enter is pressed at once: the line editor takes the field as it stands, and the waits for
// "any key" pass. Nothing is presented; the screen is read from ThePc by the tool itself.
#include "tools/tool_backend.h"

#include <cstdio>

#include "platform/charset/host_text.h"
#include "platform/pc/machine.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kEnterAscii = 13;
constexpr uint8_t kEnterScan = 28;
constexpr uint64_t kPollNs = 1000;  // so that polling loops see time move

uint64_t clockNs = 0;
std::string driveRoot = "/nonexistent/mksfx-no-drive";
std::string ownExecutablePath;

void PressEnterWhenIdle() {
  if (!KeyWaiting(ThePc.keyboard)) PushKey(ThePc.keyboard, kEnterAscii, kEnterScan);
}

}  // namespace

void ToolSetDriveRoot(const std::string& hostDirectory) {
  driveRoot = hostDirectory;
}

void ToolSetOwnExecutablePath(const std::string& dosPath) {
  ownExecutablePath = dosPath;
}

uint64_t BackendNowNs() {
  return clockNs;
}

void BackendIdleUntil(uint64_t ns) {
  if (ns > clockNs) clockNs = ns;
}

void BackendPoll() {
  clockNs += kPollNs;
  PressEnterWhenIdle();
}

// The tool reads the screen itself, once the code it runs is done.
void BackendScreenWritten() {}

void BackendWaitForKey() {
  PressEnterWhenIdle();
}

void BackendBeforeExit() {
  std::fflush(stdout);
}

void BackendSuspend() {}
void BackendResume() {}

const char* BackendDriveRoot() {
  return driveRoot.c_str();
}

Text OwnExecutablePath() {
  return TextOf(ownExecutablePath);
}
