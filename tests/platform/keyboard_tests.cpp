// The BIOS keyboard on the emulated PC: the type-ahead buffer, extended keys, KeyReady,
// and Ctrl-Break acted on at the next write or key read.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"

namespace {

// Pushes keys and breaks into the emulated keyboard and checks what KeyReady and TakeKey make of
// them. KeyReady looks without taking, TakeKey takes keys in the order they came, and a break is
// kept apart from them in breakNoted until a write or key read acts on it. Acting on it ends the
// process, so those tests use RunInChild and examine the exit code and final machine it returns.
class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    ConsoleStart();
  }
};

TEST_F(KeyboardTest, TypeAheadHoldsFifteenKeysAndDropsTheSixteenth) {
  // Pushes 'a' to 'p'. With fifteen keys waiting 'p' is lost, so 'o' is the last one taken below.
  for (uint8_t k = 1; k <= 16; ++k) TestPushKey('a' + k - 1);
  for (uint8_t k = 1; k <= 15; ++k) {
    ASSERT_TRUE(KeyReady());
    EXPECT_EQ(TakeKey(), 'a' + k - 1);
  }
  EXPECT_FALSE(KeyReady());
}

TEST_F(KeyboardTest, TheBufferKeepsOrderAcrossItsEnd) {
  for (int round = 0; round < 3; ++round) {
    // Eleven keys fit in the buffer, but three rounds make 33, so later rounds have to run past
    // its end and go on from its start.
    for (uint8_t k = 0; k < 11; ++k) TestPushKey('A' + k);
    for (uint8_t k = 0; k < 11; ++k) EXPECT_EQ(TakeKey(), 'A' + k) << round;
  }
  EXPECT_FALSE(KeyReady());
}

TEST_F(KeyboardTest, AFullBufferRefusesAKey) {
  for (unsigned k = 0; k < kTypeAheadKeys; ++k) EXPECT_TRUE(PushKey(ThePc.keyboard, '1', 2));
  EXPECT_FALSE(PushKey(ThePc.keyboard, '2', 3));
  // Taking one key frees one place, which is enough for the next push.
  TakeKey();
  EXPECT_TRUE(PushKey(ThePc.keyboard, '3', 4));
}

TEST_F(KeyboardTest, AnExtendedKeyReadsAsZeroThenItsScanCode) {
  TestPushExtendedKey(77);
  // Queued behind the extended key to show that both of its reads come before the next key.
  TestPushKey('x');
  ASSERT_TRUE(KeyReady());
  EXPECT_EQ(TakeKey(), 0);
  EXPECT_TRUE(KeyReady());  // the scan code is ready without waiting
  EXPECT_EQ(TakeKey(), 77);
  EXPECT_EQ(TakeKey(), 'x');
  EXPECT_FALSE(KeyReady());
}

TEST_F(KeyboardTest, KeyReadyConsumesNothing) {
  TestPushKey('q');
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(KeyReady());
  EXPECT_EQ(TakeKey(), 'q');
  EXPECT_FALSE(KeyReady());
}

TEST_F(KeyboardTest, CtrlCIsAnOrdinaryKeyWithCode3) {
  TestPushKey(3, 0x2E);
  EXPECT_EQ(TakeKey(), 3);
  WriteText('z');  // and no break follows from it
  EXPECT_EQ(CellAt(ThePc.screen, 1, 1)[0], 'z');
}

TEST_F(KeyboardTest, ANotedBreakMakesKeyReadyTrueWithoutActing) {
  TestPushBreak();
  // True although no key is waiting, so a program that polls before reading goes on to TakeKey,
  // where the break acts.
  EXPECT_TRUE(KeyReady());
  EXPECT_TRUE(KeyReady());
  EXPECT_TRUE(ThePc.keyboard.breakNoted);
  ThePc.keyboard.breakNoted = false;  // this process must go on
}

// Ctrl-Break ends the program, so each case runs in a child.
struct BreakCase {
  const char* name;
  void (*trigger)();
};

// GoogleTest finds this overload by the argument's type and shows the case's name in its messages
// instead of raw bytes.
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class CtrlBreakTest : public testing::TestWithParam<BreakCase> {
 protected:
  void SetUp() override {
    TestMachineReset();
    ConsoleStart();
  }
};

TEST_P(CtrlBreakTest, EndsWith255AfterEchoingCaretC) {
  void (*trigger)() = GetParam().trigger;
  ChildResult r = RunInChild([trigger] {
    PlaceCursor(7, 5);
    // Keys typed before the break give it something to drop, and show that TakeKey acts on the
    // break before handing out 'a'.
    TestPushText("abc");
    TestPushBreak();
    trigger();
    WriteText(Lit("not reached"));
  });
  EXPECT_EQ(r.exitCode, 255);
  // The caret and C go to the emulated screen, and no run-time error is reported.
  EXPECT_EQ(r.standardOutput, "");
  TextScreen& s = r.finalMachine.screen;
  EXPECT_EQ(CellAt(s, 7, 5)[0], '^');
  EXPECT_EQ(CellAt(s, 8, 5)[0], 'C');
  EXPECT_EQ(CellAt(s, 9, 5)[0], ' ');  // nothing the trigger would have written
  // The echo ends with a line break, from row 5 to the start of row 6.
  EXPECT_EQ(s.cursorColumn, 1);
  EXPECT_EQ(s.cursorRow, 6);
  EXPECT_FALSE(KeyWaiting(r.finalMachine.keyboard));  // the typed keys are dropped
}

INSTANTIATE_TEST_SUITE_P(AtTheNextWriteOrRead, CtrlBreakTest,
                         testing::Values(BreakCase{"WriteText", [] { WriteText(Lit("x")); }},
                                         BreakCase{"WriteChar", [] { WriteText('x'); }},
                                         BreakCase{"WriteLineBreak", [] { WriteLineBreak(); }},
                                         BreakCase{"TakeKey", [] { TakeKey(); }}),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                           return info.param.name;
                         });

TEST_F(KeyboardTest, ABreakPressedWhileTakeKeyWaitsEndsTheProgram) {
  ChildResult r = RunInChild([] {
    // The hook runs once TakeKey is already waiting, so the break arrives in the middle of the
    // read.
    TestSetIdleHook([] { TestPushBreak(); });
    TakeKey();
  });
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(CellAt(r.finalMachine.screen, 1, 1)[0], '^');
  EXPECT_EQ(CellAt(r.finalMachine.screen, 2, 1)[0], 'C');
}

TEST_F(KeyboardTest, ABreakWaitsForTheNextWriteOrRead) {
  ChildResult r = RunInChild([] {
    TestPushBreak();
    // None of the calls up to KeyReady may act on the break; if one did, the caret would miss
    // column 3, row 3 or the new colour. Foreground 12 on background 0 is attribute 0x0C.
    ClearScreen();
    PlaceCursor(3, 3);
    SetForeground(12);
    KeyReady();
    WriteText('x');
  });
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(CellAt(r.finalMachine.screen, 3, 3)[0], '^');
  EXPECT_EQ(CellAt(r.finalMachine.screen, 3, 3)[1], 0x0C);  // in the current attribute
}

}  // namespace
