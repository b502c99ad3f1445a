// The test driver's own state, shared by its files: the idle hook, the polling watchdog and,
// inside RunInChild, the pipe back to the parent.
#pragma once

#include <cstdint>

#include "platform/testing/test_machine.h"

// Polls in a row that see no progress (no key, no time let pass, no DAC write) before the
// program counts as starved for keys.
constexpr unsigned kStarvedPollLimit = 100000;

struct TestDriverState {
  TestIdleHook idleHook;
  TestIdleHook replacementHook;  // set while the hook runs; takes over afterwards
  bool hookRunning = false;
  bool hookReplaced = false;
  unsigned pollsWithoutProgress = 0;
  uint32_t lastDacGeneration = 0;
  int machinePipeFd = -1;  // inside RunInChild: where the final machine goes
};

extern TestDriverState TheTestDriver;

// Something happened that a stuck program could not cause.
inline void NoteProgress() {
  TheTestDriver.pollsWithoutProgress = 0;
}

// Inside RunInChild: sends ThePc and the clock to the parent, once.
void SendFinalMachine();
