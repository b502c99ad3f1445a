// The recording's parts on their own: the key notation, and how frames become GIF pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/display.h"
#include "tools/record/frame_timing.h"
#include "tools/record/key_script.h"

namespace {

using testing::HasSubstr;

constexpr uint64_t kMs = 1'000'000;

TEST(KeyScriptTest, ReadsTextsKeysAndWaits) {
  auto keys = ParseKeyScript("2s \"ab\" # a comment, Enter\n300ms Enter F10 up dest Break", "C:");
  ASSERT_TRUE(keys.ok()) << keys.error();
  const struct {
    uint64_t delayNs;
    uint8_t ascii, scan;
    bool isBreak;
  } expected[] = {{2000 * kMs, 'a', 0, false}, {120 * kMs, 'b', 0, false},
                  {300 * kMs, 13, 28, false},  {120 * kMs, 0, 68, false},
                  {120 * kMs, 0, 72, false},   {120 * kMs, 'C', 0, false},
                  {120 * kMs, ':', 0, false},  {120 * kMs, 0, 0, true}};
  ASSERT_EQ(keys.value().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ScriptKey& key = keys.value()[i];
    EXPECT_EQ(key.delayNs, expected[i].delayNs) << i;
    EXPECT_EQ(key.ascii, expected[i].ascii) << i;
    EXPECT_EQ(key.scan, expected[i].scan) << i;
    EXPECT_EQ(key.isBreak, expected[i].isBreak) << i;
  }
}

TEST(KeyScriptTest, RefusesWhatIsNotInTheNotation) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {{"Enter Jump", "\"Jump\" is no key"},
               {"1.5x", "\"1.5x\" is no key"},
               {"s", "\"s\" is no key"},
               {"601s", "longer than 600 s"},
               {"\"open", "without its closing"},
               {"\"\xE2\x82\xAC\"", "text"}};  // the euro sign: not in code page 437
  for (const auto& c : cases) {
    auto keys = ParseKeyScript(c.script, "");
    ASSERT_FALSE(keys.ok()) << c.script;
    EXPECT_THAT(keys.error(), HasSubstr(c.message)) << c.script;
  }
}

// A recording whose text changes at each of the given frames, ending at endFrame.
ScreenRecording Changing(const std::vector<uint64_t>& frames, double endFrame) {
  ScreenRecording recording{{}, static_cast<uint64_t>(endFrame * kFrameNs), 0};
  for (size_t i = 0; i < frames.size(); ++i) {
    ScreenSample sample{frames[i], {}};
    std::memset(&sample.screen, 0, sizeof sample.screen);
    sample.screen.cursorStart = 0x20;  // hidden: no blink of its own
    sample.screen.cells[0] = static_cast<uint8_t>(i + 1);
    recording.samples.push_back(sample);
  }
  return recording;
}

int TotalCs(const std::vector<TimedPicture>& pictures) {
  int total = 0;
  for (const TimedPicture& p : pictures) total += p.delayCs;
  return total;
}

TEST(FrameTimingTest, ShortFramesMergeAndTheRoundingIsCarried) {
  std::vector<uint64_t> everyFrame;
  for (uint64_t f = 0; f < 100; ++f) everyFrame.push_back(f);
  const std::vector<TimedPicture> pictures = TimedPictures(Changing(everyFrame, 100));
  EXPECT_EQ(TotalCs(pictures), 143);  // 100 frames of 1/70 s
  // No picture longer than it must be: two frames (2.86 hundredths) at most.
  for (const TimedPicture& p : pictures) EXPECT_TRUE(p.delayCs == 2 || p.delayCs == 3);
  // Each picture shows the last frame of its time.
  for (size_t i = 0; i + 1 < pictures.size(); ++i)
    EXPECT_EQ(pictures[i].endNs, (pictures[i].sample + 1) * kFrameNs) << i;
}

TEST(FrameTimingTest, AShortEndTakesItsTimeFromThePictureBefore) {
  std::vector<TimedPicture> pictures = TimedPictures(Changing({0, 70}, 70.5));
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].sample, 0u);
  EXPECT_EQ(pictures[0].delayCs, 99);
  EXPECT_EQ(pictures[1].sample, 1u);
  EXPECT_EQ(pictures[1].delayCs, 2);
  // Behind a short picture, it joins that one.
  pictures = TimedPictures(Changing({0, 2}, 2.3));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].sample, 1u);
  EXPECT_EQ(pictures[0].delayCs, 3);
}

TEST(FrameTimingTest, BlinkingCellsSplitTheirTimeEvery16Frames) {
  ScreenRecording recording = Changing({0}, 70);
  recording.samples[0].screen.cells[1] = 0x8C;  // blinking light red
  const std::vector<TimedPicture> pictures = TimedPictures(recording);
  ASSERT_EQ(pictures.size(), 5u);  // 16, 16, 16, 16 frames and the last 6
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].phase.cellsLit, i % 2 == 0);
  EXPECT_EQ(pictures[0].delayCs + pictures[1].delayCs, 46);
  EXPECT_EQ(TotalCs(pictures), 100);
}

// The cursor's blink runs at twice the cells' rate on the same frame counter.
TEST(FrameTimingTest, AShownCursorSplitsTheTimeEvery8Frames) {
  ScreenRecording recording = Changing({0}, 35);
  recording.samples[0].screen.cursorStart = 6;
  recording.samples[0].screen.cursorEnd = 7;
  recording.samples[0].screen.cells[1] = 0x8C;
  const std::vector<TimedPicture> pictures = TimedPictures(recording);
  ASSERT_EQ(pictures.size(), 5u);  // 8, 8, 8, 8 frames and the last 3
  const BlinkPhase phases[] = {
      {true, true}, {true, false}, {false, true}, {false, false}, {true, true}};
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].phase, phases[i]) << i;
  EXPECT_EQ(TotalCs(pictures), 50);
  // Hidden again, it splits nothing.
  recording.samples[0].screen.cursorStart = 0x26;
  recording.samples[0].screen.cells[1] = 0x0C;
  EXPECT_EQ(TimedPictures(recording).size(), 1u);
}

TEST(FrameTimingTest, AFadesPicturesStandLonger) {
  ScreenRecording recording = Changing({0}, 64);
  for (uint64_t f = 1; f < 64; ++f) {
    ScreenSample step = recording.samples[0];
    step.firstFrame = f;
    step.screen.dac[7][0] = static_cast<uint8_t>(f);  // the palette alone changes
    recording.samples.push_back(step);
  }
  const std::vector<TimedPicture> pictures = TimedPictures(recording);
  for (size_t i = 1; i + 1 < pictures.size(); ++i)
    EXPECT_GE(pictures[i].delayCs, kShortestFadeDelayCs) << i;
  EXPECT_EQ(TotalCs(pictures), 91);
}

}  // namespace
