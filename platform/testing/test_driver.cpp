// The tests' driver of the virtual backend: a keyboard that tests fill, an idle hook that runs
// while the program waits, and a watchdog that ends a program no key will come for.
#include <cstdio>

#include "platform/io_check.h"
#include "platform/pc/display.h"
#include "platform/pc/machine.h"
#include "platform/process.h"
#include "platform/testing/test_driver_state.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/test_system_calls.h"
#include "platform/virtual/virtual_backend.h"

TestDriverState TheTestDriver;

namespace {

bool KeyboardEmpty() {
  return !KeyOrBreakWaiting(ThePc.keyboard);
}

// The hook may replace itself (TestSetIdleHook inside it); the new one takes over after.
void RunIdleHook() {
  TestDriverState& t = TheTestDriver;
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

class TestDriver final : public VirtualRunDriver {
 public:
  void IdledUntil(uint64_t toNs) override {
    if (toNs > VirtualClockNs()) NoteProgress();
  }

  // A program that keeps polling while nothing changes is waiting for a key that no test
  // will push; it ends instead of hanging the test run.
  void Polled() override {
    TestDriverState& t = TheTestDriver;
    if (KeyboardEmpty()) RunIdleHook();
    if (!KeyboardEmpty() || ThePc.dac.generation != t.lastDacGeneration) {
      t.lastDacGeneration = ThePc.dac.generation;
      NoteProgress();
      return;
    }
    if (++t.pollsWithoutProgress >= kStarvedPollLimit) EndStarved("the program keeps polling");
  }

  void WaitingForKey() override {
    if (KeyboardEmpty()) RunIdleHook();
    if (KeyboardEmpty()) EndStarved("the program waits for a key");
  }

  void Ending() override { SendFinalMachine(); }
};

TestDriver theDriver;

}  // namespace

void TestMachineReset() {
  ResetPc(ThePc);
  VirtualResetClock();
  VirtualSetDriver(&theDriver);
  TestDriverState& t = TheTestDriver;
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
  TestDriverState& t = TheTestDriver;
  if (t.hookRunning) {
    t.replacementHook = std::move(hook);
    t.hookReplaced = true;
  } else {
    t.idleHook = std::move(hook);
  }
}

void TestAdvanceClock(uint64_t ns) {
  VirtualMoveClockTo(VirtualClockNs() + ns);
  NoteProgress();
}

uint64_t TestFramesElapsed() {
  return VirtualClockNs() / kFrameNs;
}

void TestSetRetracePresent(bool present) {
  ThePc.hasRetrace = present;
}
