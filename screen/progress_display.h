// The screen side of unpacking: the progress bar with its percentage, the five-row activity
// log and the status-marker changes, drawn in response to the engine's events.
#pragma once

#include <cstdint>

#include "package/display_line.h"
#include "package/unpack_observer.h"
#include "platform/text.h"
#include "screen/screen_layout.h"

using LogLine = DisplayLine;  // a slot keeps a whole display line

struct ProgressBar {
  int16_t cells;                 // cells written by EntryDone since Started
  int16_t step;                  // cells per entry, from the release's BarStep
  ScreenPlace next = kBarStart;  // the place of the next cell; Started never resets it
};

struct ActivityLog {
  LogLine slots[kLogSlots];  // slot k (1..5) shows on row kLogFirstRow + k - 1
  uint8_t currentSlot;       // 1..5, the slot for the next line
};

// One unpacking run's display.
struct ProgressDisplay final : UnpackObserver {
  // cellsPerEntry: the release's bar step, as BarStepCells gives it.
  explicit ProgressDisplay(int16_t cellsPerEntry) : cellsPerEntry(cellsPerEntry) {}

  int16_t cellsPerEntry;  // taken by Started
  ProgressBar bar = {};
  ActivityLog log = {};

  void Started() override;
  void EntryStarting(int32_t i, TextView line) override;
  void EntryDone(int32_t i) override;
  void AllDone() override;
  void Finished() override;
};
