// The events the unpacking engine reports while it works; the progress display is one
// observer, tests and the builder's extractor are others. The engine draws nothing itself.
#pragma once

#include <cstdint>

#include "platform/text.h"

struct UnpackObserver {
  // First thing in Unpack, before the package is opened.
  virtual void Started() = 0;
  // Entry i (1..N): its display line is built, no file work done yet.
  virtual void EntryStarting(int32_t i, TextView line) = 0;
  // Entry i's file work (including decoding) is done.
  virtual void EntryDone(int32_t i) = 0;
  // After entry N's EntryDone.
  virtual void AllDone() = 0;
  // Package closed, start directory restored, temporary package erased.
  virtual void Finished() = 0;

 protected:
  ~UnpackObserver() = default;
};

// An observer that shows nothing, for unpacking without a screen.
struct NullUnpackObserver final : UnpackObserver {
  void Started() override {}
  void EntryStarting(int32_t, TextView) override {}
  void EntryDone(int32_t) override {}
  void AllDone() override {}
  void Finished() override {}
};
