// The VGA ports on the emulated PC: the DAC's port protocol and power-on palette, the text
// colour mapping, and the retrace timing of the input status port.
#include <gtest/gtest.h>

#include "platform/pc/display.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "platform/vga_ports.h"
#include "platform/virtual/virtual_backend.h"

namespace {

// Components are in the DAC's six-bit range, 0 to 63. The defaulted equality lets a check compare
// a whole entry at once.
struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The casts matter: a uint8_t streamed as it is would print as a character, not a number.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// Setting the read index first makes the result independent of any access left half done. The
// three reads are separate statements because each one moves the port on to the next component,
// red, green, blue.
Rgb ReadEntry(uint8_t index) {
  PortOut(kDacReadIndexPort, index);
  Rgb c;
  c.r = PortIn(kDacDataPort);
  c.g = PortIn(kDacDataPort);
  c.b = PortIn(kDacDataPort);
  return c;
}

void WriteEntry(uint8_t index, Rgb c) {
  PortOut(kDacWriteIndexPort, index);
  PortOut(kDacDataPort, c.r);
  PortOut(kDacDataPort, c.g);
  PortOut(kDacDataPort, c.b);
}

bool InRetrace() {
  return (PortIn(kInputStatusPort) & kVerticalRetraceBit) != 0;
}

// The fader's wait: let a retrace in progress end, then wait for the next to begin.
void WaitRetrace() {
  // Without this loop a wait started inside a retrace would return at once, and a run of waits
  // would all end in the same retrace.
  while (InRetrace()) {
  }
  // This loop ends only if a retrace comes, so the test of a machine without one polls InRetrace
  // directly.
  while (!InRetrace()) {
  }
}

class VgaTest : public testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }
};

TEST_F(VgaTest, PowerOnPaletteHoldsTheSixteenTextColours) {
  struct Case {
    uint8_t entry;
    Rgb rgb;
  };
  // Entries are DAC entries, not text colour numbers: brown, text colour 6, sits at 20, and the
  // bright colours 8 to 15 sit at 56 to 63.
  const Case cases[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {2, {0, 42, 0}},    {3, {0, 42, 42}},
      {4, {42, 0, 0}},    {5, {42, 0, 42}},   {20, {42, 21, 0}},  {7, {42, 42, 42}},
      {56, {21, 21, 21}}, {57, {21, 21, 63}}, {58, {21, 63, 21}}, {59, {21, 63, 63}},
      {60, {63, 21, 21}}, {61, {63, 21, 63}}, {62, {63, 63, 21}}, {63, {63, 63, 63}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadEntry(c.entry), c.rgb) << int(c.entry);
}

TEST_F(VgaTest, PowerOnPaletteAbove63IsTheDefaultColourTable) {
  struct Case {
    uint8_t entry;
    Rgb rgb;
  };
  const Case cases[] = {
      {64, {63, 31, 31}},  {72, {31, 63, 31}}, {79, {31, 39, 63}}, {80, {45, 45, 63}},
      {104, {0, 0, 28}},   {108, {28, 0, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadEntry(c.entry), c.rgb) << int(c.entry);
}

TEST_F(VgaTest, TextColoursReachTheDacThroughTheAttributeControllerMapping) {
  const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(DacEntryOfTextColour(c), expected[c]) << int(c);
  EXPECT_EQ(ReadEntry(DacEntryOfTextColour(12)), (Rgb{63, 21, 21}));  // light red
  EXPECT_EQ(ReadEntry(DacEntryOfTextColour(6)), (Rgb{42, 21, 0}));    // brown
}

TEST_F(VgaTest, ThreeDataWritesSetOneEntryInSixBits) {
  // Five data writes follow, but the generation rises by one: it counts completed entries, and the
  // first two writes complete none.
  uint32_t generation = ThePc.dac.generation;
  PortOut(kDacWriteIndexPort, 10);
  PortOut(kDacDataPort, 70);
  PortOut(kDacDataPort, 0xFF);
  // Entry 10 still has its power-on colour. Reading it also sets a new index, so the two pending
  // components are dropped and the next write starts at red.
  EXPECT_EQ(ReadEntry(10), (Rgb{0, 42, 21}));  // nothing lands before blue
  PortOut(kDacWriteIndexPort, 10);
  PortOut(kDacDataPort, 70);
  PortOut(kDacDataPort, 0xFF);
  PortOut(kDacDataPort, 2);
  // The top two bits of each byte are lost: 70 - 64 = 6, and 0xFF becomes 63.
  EXPECT_EQ(ReadEntry(10), (Rgb{6, 63, 2}));
  EXPECT_EQ(ThePc.dac.generation, generation + 1);
}

TEST_F(VgaTest, DataAccessMovesOnToTheNextEntryAfterBlue) {
  PortOut(kDacWriteIndexPort, 254);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) PortOut(kDacDataPort, v);  // 254, 255, 0
  EXPECT_EQ(ReadEntry(254), (Rgb{1, 2, 3}));
  EXPECT_EQ(ReadEntry(255), (Rgb{4, 5, 6}));
  EXPECT_EQ(ReadEntry(0), (Rgb{7, 8, 9}));

  // Entries 3 and 4 were not touched by the nine writes above, so they still hold power-on
  // colours. One index write serves all six reads.
  PortOut(kDacReadIndexPort, 3);
  uint8_t got[6];
  for (uint8_t& v : got) v = PortIn(kDacDataPort);
  EXPECT_EQ((Rgb{got[0], got[1], got[2]}), (Rgb{0, 42, 42}));
  EXPECT_EQ((Rgb{got[3], got[4], got[5]}), (Rgb{42, 0, 0}));
}

TEST_F(VgaTest, ANewIndexRestartsTheComponentOrder) {
  PortOut(kDacReadIndexPort, 4);
  PortIn(kDacDataPort);  // red of 4 read, then a new read index
  EXPECT_EQ(ReadEntry(1), (Rgb{0, 0, 42}));
  PortOut(kDacWriteIndexPort, 9);
  // The 33 must reach neither entry: 9 keeps its power-on colour because blue never came, and 8
  // takes its own red because the new index restarts the order.
  PortOut(kDacDataPort, 33);  // abandoned after red
  WriteEntry(8, {1, 2, 3});
  EXPECT_EQ(ReadEntry(8), (Rgb{1, 2, 3}));
  EXPECT_EQ(ReadEntry(9), (Rgb{0, 0, 63}));
}

TEST_F(VgaTest, RetraceBeginsOncePerFrame) {
  // A retrace fills the start of each frame: offset 0 is inside, offset kRetraceNs is already
  // outside.
  EXPECT_TRUE(InVerticalRetrace(0));
  EXPECT_TRUE(InVerticalRetrace(kRetraceNs - 1));
  EXPECT_FALSE(InVerticalRetrace(kRetraceNs));
  EXPECT_FALSE(InVerticalRetrace(kFrameNs - 1));
  EXPECT_TRUE(InVerticalRetrace(kFrameNs));
  EXPECT_EQ(NextRetraceStart(0), kFrameNs);
  EXPECT_EQ(NextRetraceStart(kFrameNs - 1), kFrameNs);
  // The result lies strictly after the time given, so the start of a retrace yields the following
  // one.
  EXPECT_EQ(NextRetraceStart(kFrameNs), 2 * kFrameNs);
}

TEST_F(VgaTest, WaitStartedInsideARetraceReturnsAtTheStartOfTheNext) {
  // The case rests on the reset clock standing inside frame 0's retrace; the assertion guards that
  // precondition.
  ASSERT_TRUE(InVerticalRetrace(VirtualClockNs()));
  WaitRetrace();
  EXPECT_EQ(TestFramesElapsed(), 1u);
  // Within the first poll or two of frame 1's retrace, not anywhere later in it.
  EXPECT_LT(VirtualClockNs() - kFrameNs, kRetraceNs / 8);
}

TEST_F(VgaTest, WaitStartedBetweenRetracesReturnsAtTheStartOfTheNext) {
  // At three and a half frames no retrace is on, so the first loop of the wait falls through and
  // the second runs to frame 4.
  TestAdvanceClock(3 * kFrameNs + kFrameNs / 2);
  WaitRetrace();
  EXPECT_EQ(TestFramesElapsed(), 4u);
  EXPECT_LT(VirtualClockNs() - 4 * kFrameNs, kRetraceNs / 8);
}

TEST_F(VgaTest, AClearStatusReadLetsTimePassToTheNextRetrace) {
  TestAdvanceClock(kFrameNs / 2);
  // The read reports the state before time passes, then moves the clock to the next retrace. Hence
  // it returns false, yet the very next read returns true.
  EXPECT_FALSE(InRetrace());
  EXPECT_GE(VirtualClockNs(), kFrameNs);
  EXPECT_TRUE(InRetrace());
}

TEST_F(VgaTest, SixtyFourWaitsTakeSixtyFourFrames) {
  // The first wait leaves frame 0's retrace and ends in frame 1's; each later one starts inside a
  // retrace and gains exactly one frame.
  for (int i = 0; i < 64; ++i) WaitRetrace();
  EXPECT_EQ(TestFramesElapsed(), 64u);
}

TEST_F(VgaTest, AMachineWithoutRetraceNeverReportsOne) {
  TestSetRetracePresent(false);
  for (int i = 0; i < 5000; ++i) ASSERT_FALSE(InRetrace()) << i;
  // Reads cost a poll each but never wait for a frame.
  EXPECT_LT(VirtualClockNs(), kFrameNs);
}

}  // namespace
