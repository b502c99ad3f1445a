// The tests' side of the virtual backend: the emulated PC reset for each test, a scripted
// keyboard, an idle hook, and scenarios run in a child process. The clock, drive C: and the
// program's own path are the virtual backend's (platform/virtual/virtual_backend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pc/machine.h"

// Power-on state: ResetPc, clock at 0, no keys, no idle hook, checking on, retrace present,
// no writes recorded; the tests' driver drives the virtual backend.
void TestMachineReset();

// Keys land in the BIOS type-ahead buffer as a keyboard would put them there.
void TestPushKey(uint8_t ascii, uint8_t scan = 0);
void TestPushExtendedKey(uint8_t scan);  // reads as 0, then scan
void TestPushText(const char* text);     // ordinary keys, one per character
void TestPushBreak();                    // Ctrl-Break

// Called whenever the program waits for a key, or polls for one, while the buffer is
// empty; it may push keys or look at the screen. If a blocking key read still finds nothing
// (or polling goes on with nothing pushed), the program ends with kKeyboardStarvedExit.
using TestIdleHook = std::function<void()>;
void TestSetIdleHook(TestIdleHook hook);
constexpr int kKeyboardStarvedExit = 250;

// Moves the virtual clock on, as a wait of the program would.
void TestAdvanceClock(uint64_t ns);
// Frames whose retrace has begun since reset (the clock in whole 1/70 s frames).
uint64_t TestFramesElapsed();
// false: port 3DAh never reports a retrace.
void TestSetRetracePresent(bool present);

// Runs body in a forked child on a copy of this process (the machine as it stands), so a
// program can end through the real EndProgram. Returns how it ended and what it printed on
// the standard output, with the machine as the child left it (screen, DAC, keyboard). A body
// that returns normally counts as exit code 0.
struct ChildResult {
  int exitCode;  // -1 when killed by a signal
  int signal;    // the signal, or 0
  std::string standardOutput;
  PcMachine finalMachine;  // as at EndProgram (or at the body's return)
  uint64_t finalClockNs;
};
ChildResult RunInChild(const std::function<void()>& body);
