// The screen side of unpacking: the progress bar with its percentage, the five-row activity
// log and the status-marker changes, drawn in response to the engine's events.
#pragma once

#include <cstdint>

#include "package/unpack_observer.h"
#include "platform/text.h"

constexpr uint8_t kLogSlots = 5;
constexpr uint8_t kLogLineLength = 78;  // a slot keeps the first 78 characters of a line
using LogLine = FixedText<kLogLineLength>;

struct ProgressBar {
  int16_t cells;  // cells written by EntryDone since Started
  int16_t step;   // cells per entry, from the release's BarStep
};

struct ActivityLog {
  LogLine slots[kLogSlots];  // slot k (1..5) shows on row 13 + k
  uint8_t currentSlot;       // 1..5, the slot for the next line
};

// One unpacking run's display. The bar's place on screen is SavedBarPosition, which it
// moves on and never resets.
struct ProgressDisplay final : UnpackObserver {
  ProgressBar bar = {};
  ActivityLog log = {};

  void Started() override;
  void EntryStarting(int32_t i, TextView line) override;
  void EntryDone(int32_t i) override;
  void AllDone() override;
  void Finished() override;
};
