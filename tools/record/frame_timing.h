// When each picture of an animation stands: the recording's frames as runs of one display
// (blinking cells and the cursor lit or not), merged into pictures of at least two hundredths of a
// second, the common floor of GIF players, with the rounding carried so the total stays exact.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pictures/screen_render.h"
#include "tools/record/screen_recording.h"

// The VGA's blinks, counted from one frame counter: cells 16 frames lit and 16 dark, the
// cursor 8 and 8.
constexpr uint64_t kBlinkFrames = 16;
constexpr uint64_t kCursorBlinkFrames = 8;
constexpr int kShortestDelayCs = 2;
// Pictures that differ from the one before only in the palette (a fade) stand at least this
// long: a fade stays smooth to the eye, and each of its pictures stores the whole screen.
constexpr int kShortestFadeDelayCs = 6;

struct TimedPicture {
  size_t sample;  // the screen shown: the last one in the picture's time
  BlinkPhase phase;
  uint64_t startNs;
  uint64_t endNs;
  int delayCs;  // the rounded end less the rounded start
};

std::vector<TimedPicture> TimedPictures(const ScreenRecording& recording);

// Hundredths of a second, rounded.
inline uint64_t CentisecondsOf(uint64_t ns) {
  return (ns + 5'000'000) / 10'000'000;
}
