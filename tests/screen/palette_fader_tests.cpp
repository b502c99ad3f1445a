// The palette fader on the test machine's DAC and virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/pc/display.h"
#include "platform/pc/machine.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "screen/palette_fader.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb DacEntry(unsigned i) {
  return {ThePc.dac.rgb[i][0], ThePc.dac.rgb[i][1], ThePc.dac.rgb[i][2]};
}
void SetDacEntry(unsigned i, Rgb rgb) {
  for (unsigned c = 0; c < 3; ++c) ThePc.dac.rgb[i][c] = rgb[c];
}

// The frame the virtual clock stands in.
uint64_t Frame() {
  return VirtualClockNs() / kFrameNs;
}

// The DAC as the fade leaves it after each step: the program polls the status port only
// between steps, and each poll runs the idle hook, which keeps every new DAC state.
class StepRecorder {
 public:
  StepRecorder() {
    TestSetIdleHook([this] {
      if (states_.empty() || std::memcmp(states_.back().data(), ThePc.dac.rgb, kBytes) != 0) {
        states_.emplace_back();
        std::memcpy(states_.back().data(), ThePc.dac.rgb, kBytes);
      }
    });
  }
  ~StepRecorder() { TestSetIdleHook(nullptr); }
  // Entry i after `step` steps of a fade (0: before the first).
  Rgb EntryAfter(unsigned step, unsigned i) const {
    const uint8_t* e = &states_.at(step)[3 * i];
    return {e[0], e[1], e[2]};
  }
  size_t States() const { return states_.size(); }

 private:
  static constexpr size_t kBytes = 256 * 3;
  std::vector<std::array<uint8_t, kBytes>> states_;
};

class PaletteFader : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    // Every component value 0..63 somewhere, entry 0 not black, and the worked fade examples.
    for (unsigned i = 0; i < 256; ++i)
      SetDacEntry(i, {uint8_t(i % 64), uint8_t((i * 7 + 3) % 64), uint8_t((255 - i) % 64)});
    SetDacEntry(0, {5, 0, 63});
    SetDacEntry(10, {63, 42, 21});
    SetDacEntry(11, {10, 63, 0});
    std::memcpy(original, ThePc.dac.rgb, sizeof original);
    // Half-way through a frame, out of any retrace.
    TestAdvanceClock(100 * kFrameNs + kFrameNs / 2);
  }

  Rgb OriginalEntry(unsigned i) const { return {original[i][0], original[i][1], original[i][2]}; }

  uint8_t original[256][3];
};

// What SavePalette kept shows in what a fade in from black brings back.
TEST_F(PaletteFader, SavePaletteKeepsAllEntriesWithoutWaiting) {
  uint64_t start = VirtualClockNs();
  SavePalette();
  EXPECT_EQ(Frame(), start / kFrameNs);
  std::memset(ThePc.dac.rgb, 0, sizeof ThePc.dac.rgb);
  FadeIn();
  EXPECT_EQ(std::memcmp(ThePc.dac.rgb, original, sizeof original), 0);
}

TEST_F(PaletteFader, FadeOutBlacksAllButEntryZeroAndFadeInRestores) {
  SavePalette();
  FadeOut();
  EXPECT_EQ(DacEntry(0), (Rgb{5, 0, 63}));
  for (unsigned i = 1; i < 256; ++i) ASSERT_EQ(DacEntry(i), (Rgb{0, 0, 0})) << "entry " << i;
  FadeIn();
  for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(DacEntry(i), OriginalEntry(i)) << "entry " << i;
}

TEST_F(PaletteFader, EachFadeTakesExactly64Frames) {
  SavePalette();
  uint64_t start = Frame();
  FadeOut();
  EXPECT_EQ(Frame(), start + 64);
  EXPECT_TRUE(InVerticalRetrace(VirtualClockNs()));
  FadeIn();
  EXPECT_EQ(Frame(), start + 128);
  // With the palette already in place, a fade in still takes its 64 frames and changes nothing.
  FadeIn();
  EXPECT_EQ(Frame(), start + 192);
  EXPECT_EQ(std::memcmp(ThePc.dac.rgb, original, sizeof original), 0);
}

TEST_F(PaletteFader, EveryComponentMovesOneUnitPerStep) {
  SavePalette();
  {
    StepRecorder out;
    FadeOut();
    // The highest component is 63, so every step up to the 63rd changes the DAC.
    ASSERT_GE(out.States(), 64u);
    EXPECT_EQ(out.EntryAfter(0, 10), (Rgb{63, 42, 21}));
    EXPECT_EQ(out.EntryAfter(21, 10), (Rgb{42, 21, 0}));
    EXPECT_EQ(out.EntryAfter(42, 10), (Rgb{21, 0, 0}));
    EXPECT_EQ(out.EntryAfter(10, 11), (Rgb{0, 53, 0}));
    EXPECT_EQ(out.EntryAfter(9, 11), (Rgb{1, 54, 0}));
    for (unsigned step = 0; step < 64; ++step)
      ASSERT_EQ(out.EntryAfter(step, 0), (Rgb{5, 0, 63})) << "step " << step;
  }
  StepRecorder in;
  FadeIn();
  ASSERT_GE(in.States(), 64u);
  EXPECT_EQ(in.EntryAfter(21, 10), (Rgb{21, 21, 21}));
  EXPECT_EQ(in.EntryAfter(42, 10), (Rgb{42, 42, 21}));
  EXPECT_EQ(in.EntryAfter(10, 11), (Rgb{10, 10, 0}));
  EXPECT_EQ(in.EntryAfter(21, 11), (Rgb{10, 21, 0}));
}

TEST_F(PaletteFader, FadeContinuesFromWhatTheDacHoldsAtEachStep) {
  SavePalette();
  uint64_t start = Frame();
  // A few frames in, something else brightens an entry: the rest of the fade starts from it.
  TestSetIdleHook([start] {
    if (Frame() == start + 5) SetDacEntry(12, {63, 63, 63});
  });
  FadeOut();
  TestSetIdleHook(nullptr);
  Rgb e = DacEntry(12);
  EXPECT_GT(e[0], 0);
  EXPECT_LT(e[0], 63);
  EXPECT_EQ(e, (Rgb{e[0], e[0], e[0]}));
  for (unsigned i = 13; i < 256; ++i) ASSERT_EQ(DacEntry(i), (Rgb{0, 0, 0})) << "entry " << i;
}

TEST_F(PaletteFader, FadeInNeverLowersAComponent) {
  SavePalette();
  FadeOut();
  SetDacEntry(20, {63, 63, 63});  // above whatever was saved for it
  SetDacEntry(21, {0, 63, 0});
  FadeIn();
  EXPECT_EQ(DacEntry(20), (Rgb{63, 63, 63}));
  EXPECT_EQ(DacEntry(21), (Rgb{OriginalEntry(21)[0], 63, OriginalEntry(21)[2]}));
}

// A fade's first step waits for the next retrace to begin: one in progress does not count.
TEST_F(PaletteFader, AFadeBegunDuringARetraceStartsAtTheNextOne) {
  SavePalette();
  TestAdvanceClock(kFrameNs / 2 + kRetraceNs / 2);  // now inside frame 101's retrace
  ASSERT_TRUE(InVerticalRetrace(VirtualClockNs()));
  uint64_t firstStepFrame = 0;
  TestSetIdleHook([&] {
    if (firstStepFrame == 0 && DacEntry(10) != OriginalEntry(10)) firstStepFrame = Frame();
  });
  FadeOut();
  TestSetIdleHook(nullptr);
  EXPECT_EQ(firstStepFrame, 102u);
  EXPECT_EQ(Frame(), 101u + 64);
  EXPECT_TRUE(InVerticalRetrace(VirtualClockNs()));
}

TEST_F(PaletteFader, AFadeBegunOutsideARetraceStartsAtTheNextOne) {
  SavePalette();
  uint64_t firstStepFrame = 0;
  TestSetIdleHook([&] {
    if (firstStepFrame == 0 && DacEntry(10) != OriginalEntry(10)) firstStepFrame = Frame();
  });
  FadeOut();
  TestSetIdleHook(nullptr);
  EXPECT_EQ(firstStepFrame, 101u);
  EXPECT_TRUE(InVerticalRetrace(VirtualClockNs()));
}

TEST_F(PaletteFader, FadesFinishOnAnAdapterWithoutRetrace) {
  TestSetRetracePresent(false);
  // In a child: a wait that never ended would have the test backend end the program.
  ChildResult faded = RunInChild([] {
    SavePalette();
    FadeOut();
    for (unsigned i = 1; i < 256; ++i)
      if (DacEntry(i) != Rgb{0, 0, 0}) EndProgram(1);
    FadeIn();
  });
  EXPECT_EQ(faded.exitCode, 0);
  EXPECT_EQ(std::memcmp(faded.finalMachine.dac.rgb, original, sizeof original), 0);
}

}  // namespace
