// The test backend itself: scenarios in a child process, the idle hook, the virtual
// clock, and the watchdog that ends a program starved for keys.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/charset/host_text.h"
#include "platform/console.h"
#include "platform/io_check.h"
#include "platform/pc/display.h"
#include "platform/pc/machine.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "platform/vga_ports.h"
#include "platform/virtual/virtual_backend.h"

namespace {

// Tries out the helpers that let a test play a whole program: RunInChild, the idle hook, the
// virtual clock and the starvation watchdog. RunInChild runs its body in a forked copy of the
// current machine and returns the exit code or signal, the output, and the final screen and clock,
// leaving the parent's machine untouched. A wait for a key calls the idle hook, which may push
// one; a wait that gets nowhere ends with kKeyboardStarvedExit. SetUp resets the machine before
// ConsoleStart, so keys, hooks and time do not carry over between tests.
class TestBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    ConsoleStart();
  }
};

TEST_F(TestBackendTest, RunInChildReportsExitCodeOutputAndFinalMachine) {
  ChildResult r = RunInChild([] {
    std::printf("report line\n");
    WriteText(Lit("hi"));
    TestAdvanceClock(5000);
    EndProgram(7);
  });
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.standardOutput, "report line\n");
  EXPECT_EQ(CellAt(r.finalMachine.screen, 1, 1)[0], 'h');
  EXPECT_EQ(CellAt(r.finalMachine.screen, 2, 1)[0], 'i');
  // The clock stood at zero at the fork and writing text takes no virtual time, so just the 5000
  // advanced is left.
  EXPECT_EQ(r.finalClockNs, 5000u);
  // The parent's machine is its own.
  EXPECT_EQ(CellAt(ThePc.screen, 1, 1)[0], ' ');
  EXPECT_EQ(VirtualClockNs(), 0u);
}

TEST_F(TestBackendTest, ABodyThatReturnsEndsWithCodeZero) {
  WriteText('p');  // the child starts from the machine as it stands
  ChildResult r = RunInChild([] { WriteText('c'); });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(CellAt(r.finalMachine.screen, 1, 1)[0], 'p');
  EXPECT_EQ(CellAt(r.finalMachine.screen, 2, 1)[0], 'c');
}

TEST_F(TestBackendTest, ASignalIsReported) {
  ChildResult r = RunInChild([] { std::raise(SIGTERM); });
  // A child ended by a signal has no exit code of its own; -1 stands in for it.
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST_F(TestBackendTest, OutputLargerThanAPipeBufferArrivesWhole) {
  ChildResult r = RunInChild([] {
    // Each line is nine digits and a line feed, so 20000 lines make 200000 bytes. The parent has
    // to read while the child still writes, or a full pipe would block the child for good.
    for (int i = 0; i < 20000; ++i) std::printf("%09d\n", i);
    EndProgram(1);
  });
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.standardOutput.size(), 200000u);
  EXPECT_EQ(r.standardOutput.substr(199990), "000019999\n");
}

TEST_F(TestBackendTest, OutputBufferedBeforeTheForkIsNotRepeated) {
  // A fork copies the stdio buffer too; text still in it at that moment would be written by the
  // child as its own output.
  std::printf("(parent output, still buffered) ");
  ChildResult r = RunInChild([] { std::printf("child"); });
  EXPECT_EQ(r.standardOutput, "child");
}

TEST_F(TestBackendTest, TheIdleHookFeedsAWaitingTakeKeyAndSeesTheScreen) {
  WriteText(Lit("Press a key"));
  char seen = 0;
  TestSetIdleHook([&seen] {
    seen = static_cast<char>(CellAt(ThePc.screen, 1, 1)[0]);
    TestPushKey('k');
  });
  // The buffer is empty, so TakeKey has to wait; the hook then sees the text already written and
  // pushes the key that ends the wait.
  EXPECT_EQ(TakeKey(), 'k');
  EXPECT_EQ(seen, 'P');
}

TEST_F(TestBackendTest, TheIdleHookRunsWhileKeyReadyPollsAnEmptyBuffer) {
  int calls = 0;
  TestSetIdleHook([&calls] {
    if (++calls == 3) TestPushKey('z');
  });
  int polls = 0;
  while (!KeyReady()) ++polls;
  // The first two calls find nothing. The third runs the hook that pushes 'z' and already returns
  // true, so it is not counted.
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(TakeKey(), 'z');
  EXPECT_EQ(calls, 3);  // not called while a key was waiting
}

TEST_F(TestBackendTest, TheIdleHookMayReplaceItself) {
  TestSetIdleHook([] {
    TestSetIdleHook([] { TestPushKey('2'); });
    // Runs after the hook has been replaced, so the running hook must stay alive until it returns.
    // The second TakeKey then waits and gets '2' from the new one.
    TestPushKey('1');
  });
  EXPECT_EQ(TakeKey(), '1');
  EXPECT_EQ(TakeKey(), '2');
}

TEST_F(TestBackendTest, ATakeKeyThatNobodyFeedsEndsStarved) {
  ChildResult r = RunInChild([] {
    TestPushKey('a');
    TakeKey();
    TakeKey();
  });
  EXPECT_EQ(r.exitCode, kKeyboardStarvedExit);
}

TEST_F(TestBackendTest, AnIdleHookThatPushesNothingEndsTheWaitStarved) {
  ChildResult r = RunInChild([] {
    // Having a hook is not enough to count as getting on: it has to bring a key.
    TestSetIdleHook([] {});
    TakeKey();
  });
  EXPECT_EQ(r.exitCode, kKeyboardStarvedExit);
}

TEST_F(TestBackendTest, EndlessKeyPollingEndsStarved) {
  ChildResult r = RunInChild([] {
    while (!KeyReady()) {
    }
  });
  EXPECT_EQ(r.exitCode, kKeyboardStarvedExit);
}

TEST_F(TestBackendTest, WaitingForFramesIsNotStarvation) {
  ChildResult r = RunInChild([] {
    for (int frame = 0; frame < 2000; ++frame) {
      // Waits for the current retrace to end and the next to begin, so each pass takes one frame
      // and makes one poll of an empty buffer.
      while (PortIn(kInputStatusPort) & kVerticalRetraceBit) {
      }
      while (!(PortIn(kInputStatusPort) & kVerticalRetraceBit)) {
      }
      KeyReady();
    }
  });
  EXPECT_EQ(r.exitCode, 0);
  // Whole-number division drops the part of a frame left over.
  EXPECT_EQ(r.finalClockNs / kFrameNs, 2000u);
}

// Without a retrace, a fade bounded by a count of status reads still writes the DAC at
// every step, and that counts as getting on.
TEST_F(TestBackendTest, PollingThatWritesTheDacIsNotStarvation) {
  ChildResult r = RunInChild([] {
    TestSetRetracePresent(false);
    for (int step = 0; step < 4; ++step) {
      // Four steps make 262140 status reads in which no frame is ever seen; the DAC writes between
      // them are the sole sign of progress.
      for (int read = 0; read < 65535; ++read) PortIn(kInputStatusPort);
      PortOut(kDacWriteIndexPort, 1);
      for (int c = 0; c < 3; ++c) PortOut(kDacDataPort, 0);
    }
  });
  EXPECT_EQ(r.exitCode, 0);
}

TEST_F(TestBackendTest, ResetRestoresPowerOn) {
  TestPushKey('a');
  TestAdvanceClock(123456);
  TestSetRetracePresent(false);
  TestSetIdleHook([] { TestPushKey('h'); });
  WriteText('w');
  PortOut(kDacWriteIndexPort, 7);
  for (int c = 0; c < 3; ++c) PortOut(kDacDataPort, 0);
  // ConsoleStart is not called again, so the state checked below is what the reset alone leaves.
  TestMachineReset();
  // Entry 7 was set to zero above; 42 is its red value at power-on.
  EXPECT_EQ(ThePc.dac.rgb[7][0], 42);
  EXPECT_EQ(VirtualClockNs(), 0u);
  EXPECT_EQ(TestFramesElapsed(), 0u);
  EXPECT_FALSE(KeyWaiting(ThePc.keyboard));
  EXPECT_TRUE(ThePc.hasRetrace);
  EXPECT_EQ(CellAt(ThePc.screen, 1, 1)[0], ' ');
  // No idle hook any more: a blocking read starves.
  ChildResult r = RunInChild([] { TakeKey(); });
  EXPECT_EQ(r.exitCode, kKeyboardStarvedExit);
}

TEST_F(TestBackendTest, ResetTurnsIoCheckingBackOnAndForgetsAKeptFailure) {
  SetIoChecking(false);
  // With checking off the failure is kept for TakeIoError; with it on, this call would end the
  // test process.
  IoFailed(kAccessDenied, CallSite::Here());
  TestMachineReset();
  EXPECT_EQ(TakeIoError(), kIoOk);
  // Checking is on again, so the failure ends the child with its code, 2, printed with three
  // digits as 002.
  ChildResult r = RunInChild([] { IoFailed(kFileNotFound, CallSite{"here.cpp", 1}); });
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.standardOutput, "Runtime error 002 at here.cpp:1.\n");
}

TEST_F(TestBackendTest, OwnPathAndDriveRootAreWhatTheTestSet) {
  VirtualSetOwnExecutablePath("C:\\GAMES\\INSTALL.EXE");
  VirtualSetDriveRoot("/tmp/drive-c");
  Text path = OwnExecutablePath();
  EXPECT_EQ(HostString(path), "C:\\GAMES\\INSTALL.EXE");
  // BackendDriveRoot gives a C string, so the characters are compared, not the pointers.
  EXPECT_STREQ(BackendDriveRoot(), "/tmp/drive-c");
}

}  // namespace
