// Time and waiting on the host: the monotonic clock, and a sleep that wakes early for
// terminal input or a signal.
#pragma once

#include <cstdint>

uint64_t MonotonicNowNs();

enum class WaitResult { kTimedOut, kInput, kSignal, kHangUp };
// Sleeps until deadlineNs (0: no deadline) or until the terminal fd has input or the
// signal fd is woken, whichever comes first.
WaitResult WaitForInputUntil(int terminalFd, int signalFd, uint64_t deadlineNs);
// Whether the terminal fd has input right now (kInput), has hung up, or neither.
WaitResult CheckInput(int terminalFd);
