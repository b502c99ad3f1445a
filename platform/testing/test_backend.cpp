// The test backend's hooks of the emulated PC: a virtual clock that only waits and polls
// move, a keyboard that tests fill, and an idle hook that runs while the program waits.
#include <cstdio>

#include "platform/charset/host_text.h"
#include "platform/io_check.h"
#include "platform/pc/machine.h"
#include "platform/pc/retrace.h"
#include "platform/process.h"
#include "platform/testing/test_backend_state.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/test_system_calls.h"

TestBackendState TheTestBackend;

namespace {

bool KeyboardEmpty() {
  return !KeyWaiting(ThePc.keyboard) && !ThePc.keyboard.breakNoted;
}

// The hook may replace itself (TestSetIdleHook inside it); the new one takes over after.
void RunIdleHook() {
  TestBackendState& t = TheTestBackend;
  if (!t.idleHook || t.hookRunning) return;
  t.hookRunning = true;
  t.idleHook();
  t.hookRunning = false;
  if (t.hookReplaced) {
    t.idleHook = std::move(t.replacementHook);
    t.replacementHook = nullptr;
    t.hookReplaced = false;
  }
}

// Said on the standard error, which no scenario captures, so a stuck test explains itself.
[[noreturn]] void EndStarved(const char* how) {
  std::fprintf(stderr, "test backend: %s and no key will come; ending with %d\n", how,
               kKeyboardStarvedExit);
  EndProgram(kKeyboardStarvedExit);
}

}  // namespace

void TestMachineReset() {
  ResetPc(ThePc);
  TestBackendState& t = TheTestBackend;
  t.clockNs = 0;
  t.idleHook = nullptr;
  t.replacementHook = nullptr;
  t.hookReplaced = false;
  t.pollsWithoutProgress = 0;
  t.lastDacGeneration = ThePc.dac.generation;
  // A fresh program: I/O checking on, no failure left over from the last test.
  SetIoChecking(true);
  TakeIoError();
  TestRecordWritesTo("");
}

void TestPushKey(uint8_t ascii, uint8_t scan) {
  PushKey(ThePc.keyboard, ascii, scan);
  NoteProgress();
}

void TestPushExtendedKey(uint8_t scan) {
  TestPushKey(0, scan);
}

void TestPushText(const char* text) {
  for (const char* p = text; *p != 0; ++p) TestPushKey(static_cast<uint8_t>(*p));
}

void TestPushBreak() {
  ThePc.keyboard.breakNoted = true;
  NoteProgress();
}

void TestSetIdleHook(TestIdleHook hook) {
  TestBackendState& t = TheTestBackend;
  if (t.hookRunning) {
    t.replacementHook = std::move(hook);
    t.hookReplaced = true;
  } else {
    t.idleHook = std::move(hook);
  }
}

uint64_t TestClockNs() {
  return TheTestBackend.clockNs;
}

void TestAdvanceClock(uint64_t ns) {
  TheTestBackend.clockNs += ns;
  NoteProgress();
}

uint64_t TestFramesElapsed() {
  return TheTestBackend.clockNs / kFrameNs;
}

void TestSetRetracePresent(bool present) {
  ThePc.hasRetrace = present;
}

void TestSetDriveRoot(const std::string& hostDirectory) {
  TheTestBackend.driveRoot = hostDirectory;
}

void TestSetOwnExecutablePath(const std::string& dosPath) {
  TheTestBackend.ownExecutablePath = dosPath;
}

Text OwnExecutablePath() {
  return TextOf(TheTestBackend.ownExecutablePath);
}

uint64_t BackendNowNs() {
  return TheTestBackend.clockNs;
}

void BackendIdleUntil(uint64_t ns) {
  if (ns <= TheTestBackend.clockNs) return;
  TheTestBackend.clockNs = ns;
  NoteProgress();
}

// A program that keeps polling while nothing changes is waiting for a key that no test
// will push; it ends instead of hanging the test run.
// The test screen is read directly; nothing to present.
void BackendScreenWritten() {}

void BackendPoll() {
  TestBackendState& t = TheTestBackend;
  t.clockNs += kPollNs;
  if (KeyboardEmpty()) RunIdleHook();
  if (!KeyboardEmpty() || ThePc.dac.generation != t.lastDacGeneration) {
    t.lastDacGeneration = ThePc.dac.generation;
    NoteProgress();
    return;
  }
  if (++t.pollsWithoutProgress >= kStarvedPollLimit) EndStarved("the program keeps polling");
}

void BackendWaitForKey() {
  if (KeyboardEmpty()) RunIdleHook();
  if (KeyboardEmpty()) EndStarved("the program waits for a key");
}

void BackendConsoleStart() {}

void BackendBeforeExit() {
  std::fflush(stdout);
  SendFinalMachine();
}

void BackendSuspend() {}
void BackendResume() {}

const char* BackendDriveRoot() {
  return TheTestBackend.driveRoot.c_str();
}
