// The one emulated PC that both backends drive, and the hooks each backend provides:
// the clock, presenting the screen, taking input, and handing over the terminal.
#pragma once

#include <cstdint>

#include "platform/pc/display.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga_dac.h"

struct PcMachine {
  TextScreen screen;
  VgaDac dac;
  KeyboardBuffer keyboard;
  bool hasRetrace;  // false: port 3DAh never reports a retrace (not a colour VGA)
};

extern PcMachine ThePc;

// Power-on state of the whole machine (with retrace).
void ResetPc(PcMachine& pc);

// --- Implemented once by each backend (host terminal, virtual) ---

// Called first as the program starts its console, before it touches anything else: the host
// takes its terminal over here, or ends the program with exit code 1 and a line on the
// standard error when there is none.
void BackendConsoleStart();
// Nanoseconds on the backend's clock (monotonic on the host, virtual on the virtual backend).
uint64_t BackendNowNs();
// Lets time pass until the clock reads at least ns: the host sleeps (taking input
// meanwhile), the virtual backend moves its clock on.
void BackendIdleUntil(uint64_t ns);
// Called whenever the program polls (key test, key read, status port): present what
// changed and move pending input into the keyboard buffer. Never blocks.
void BackendPoll();
// Called after console output changed the screen. The host shows the change within a frame,
// so what the program draws while it polls nothing (unpacking) still appears as it goes.
void BackendScreenWritten();
// Blocks until a key or a Ctrl-Break is in the keyboard buffer.
void BackendWaitForKey();
// Before the process ends: present the last state, restore the terminal.
void BackendBeforeExit();
// Around running a child program: give the terminal away, then take it back.
void BackendSuspend();
void BackendResume();
// Host directory that stands for the root of drive C:, without a trailing "/"
// ("" for the host's own root).
const char* BackendDriveRoot();
