// A picture shows the last display of its time: the state it leaves, so the end of a fade
// or of a wait is always shown.
#include "tools/record/frame_timing.h"

#include <cstring>

#include "platform/pc/display.h"

namespace {

// The same text, cursor and blink phase: only the palette can differ.
bool SameText(const ScreenSnapshot& a, BlinkPhase aPhase, const ScreenSnapshot& b,
              BlinkPhase bPhase) {
  return aPhase == bPhase && std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 &&
         a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow &&
         a.cursorStart == b.cursorStart && a.cursorEnd == b.cursorEnd;
}

bool HasBlinkingCell(const ScreenSnapshot& screen) {
  for (unsigned i = 1; i < sizeof screen.cells; i += 2)
    if ((screen.cells[i] & 0x80) != 0) return true;
  return false;
}

// The display runs: each sample's frames, split where a blink phase turns that it shows (its
// cursor's, or its blinking cells').
std::vector<TimedPicture> DisplayRuns(const ScreenRecording& recording) {
  std::vector<TimedPicture> runs;
  const std::vector<ScreenSample>& samples = recording.samples;
  for (size_t i = 0; i < samples.size(); ++i) {
    const uint64_t startNs = samples[i].firstFrame * kFrameNs;
    const uint64_t endNs =
        i + 1 < samples.size() ? samples[i + 1].firstFrame * kFrameNs : recording.endNs;
    if (endNs <= startNs) continue;
    const ScreenSnapshot& screen = samples[i].screen;
    const uint64_t period = CursorDrawn(screen.cursorStart, screen.cursorEnd) ? kCursorBlinkFrames
                            : HasBlinkingCell(screen)                         ? kBlinkFrames
                                                                              : 0;
    if (period == 0) {
      runs.push_back(TimedPicture{i, BlinkPhase{}, startNs, endNs, 0});
      continue;
    }
    for (uint64_t frame = samples[i].firstFrame; frame * kFrameNs < endNs;) {
      const uint64_t phaseEnd = (frame / period + 1) * period;
      const uint64_t runEnd = phaseEnd * kFrameNs < endNs ? phaseEnd * kFrameNs : endNs;
      const BlinkPhase phase{(frame / kBlinkFrames) % 2 == 0,
                             (frame / kCursorBlinkFrames) % 2 == 0};
      runs.push_back(TimedPicture{i, phase, frame * kFrameNs, runEnd, 0});
      frame = phaseEnd;
    }
  }
  return runs;
}

}  // namespace

std::vector<TimedPicture> TimedPictures(const ScreenRecording& recording) {
  std::vector<TimedPicture> pictures;
  bool open = false;    // the last picture is still shorter than its floor
  bool fading = false;  // every run in the last picture changed only the palette
  const TimedPicture* previous = nullptr;
  std::vector<TimedPicture> runs = DisplayRuns(recording);
  for (const TimedPicture& run : runs) {
    const bool paletteOnly =
        previous != nullptr && SameText(recording.samples[previous->sample].screen, previous->phase,
                                        recording.samples[run.sample].screen, run.phase);
    previous = &run;
    if (!open) {
      pictures.push_back(run);
      fading = paletteOnly;
    } else {
      fading = fading && paletteOnly;
      TimedPicture& last = pictures.back();
      last.sample = run.sample;
      last.phase = run.phase;
      last.endNs = run.endNs;
    }
    TimedPicture& last = pictures.back();
    last.delayCs = static_cast<int>(CentisecondsOf(last.endNs) - CentisecondsOf(last.startNs));
    open = last.delayCs < (fading ? kShortestFadeDelayCs : kShortestDelayCs);
  }
  // A short end takes the time it lacks from the picture before it, or, when that one is
  // short too, joins it and shows its state.
  if (open && pictures.size() > 1) {
    TimedPicture tail = pictures.back();
    pictures.pop_back();
    TimedPicture& last = pictures.back();
    const int lacking = kShortestDelayCs - tail.delayCs;
    if (last.delayCs - lacking >= kShortestDelayCs) {
      last.delayCs -= lacking;
      tail.delayCs = kShortestDelayCs;
      pictures.push_back(tail);
    } else {
      last.sample = tail.sample;
      last.phase = tail.phase;
      last.endNs = tail.endNs;
      last.delayCs += tail.delayCs;
    }
  }
  return pictures;
}
