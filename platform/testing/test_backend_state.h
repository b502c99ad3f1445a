// The test backend's own state, shared by its files: the virtual clock, the idle hook,
// the polling watchdog and, inside RunInChild, the pipe back to the parent.
#pragma once

#include <cstdint>
#include <string>

#include "platform/testing/test_machine.h"

// Polls in a row that see no progress (no key, no time let pass, no DAC write) before the
// program counts as starved for keys.
constexpr unsigned kStarvedPollLimit = 100000;
// What one poll costs on the virtual clock, so that polling loops see time move.
constexpr uint64_t kPollNs = 1000;

struct TestBackendState {
  uint64_t clockNs = 0;
  TestIdleHook idleHook;
  TestIdleHook replacementHook;  // set while the hook runs; takes over afterwards
  bool hookRunning = false;
  bool hookReplaced = false;
  unsigned pollsWithoutProgress = 0;
  uint32_t lastDacGeneration = 0;
  std::string driveRoot;
  std::string ownExecutablePath;
  int machinePipeFd = -1;  // inside RunInChild: where the final machine goes
};

extern TestBackendState TheTestBackend;

// Something happened that a stuck program could not cause.
inline void NoteProgress() {
  TheTestBackend.pollsWithoutProgress = 0;
}

// Inside RunInChild: sends ThePc and the clock to the parent, once.
void SendFinalMachine();
