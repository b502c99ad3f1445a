// The progress display on the test machine's screen: the bar and its read-out, the activity
// log and the marker changes, event by event.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/test_machine.h"
#include "release/bar_step.h"
#include "screen/progress_display.h"
#include "screen/screen_layout.h"
#include "screen/status_marker.h"
#include "tests/screen/screen_probe.h"

namespace {

constexpr uint8_t kShade = 176;
// Thirty characters with the trailing space, so it fits a 32-cell log row; LogRow pads it further,
// and that last space makes no difference to a comparison.
const std::string kClosingLine = "done!  press any key to exit! ";

// The view points into s and does not own the bytes, so s must outlive every use of it. The length
// is narrowed to one byte: a string of 256 characters would come out as length 0.
TextView View(const std::string& s) {
  return TextView{reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint8_t>(s.size())};
}

std::string EntryLine(int i) {
  return "entry " + std::to_string(i) + ": FILE" + std::to_string(i);
}

// A log row as it must stand on screen: 32 characters.
std::string LogRow(const std::string& s) {
  // Cut first, then pad: "entry 1: FILE1" has 14 characters and gains 18 blanks, while a
  // 40-character line loses its last 8.
  std::string row = s.substr(0, 32);
  row.resize(32, ' ');
  return row;
}

std::vector<std::string> LogRows() {
  std::vector<std::string> rows;
  // Columns 47 to 78 inclusive are 32 cells, the width LogRow produces, so the two can be compared
  // directly.
  for (uint8_t row = 14; row <= 18; ++row) rows.push_back(ScreenChars(row, 47, 78));
  return rows;
}

std::vector<std::string> Rows(std::initializer_list<std::string> texts) {
  std::vector<std::string> rows;
  for (const std::string& t : texts) rows.push_back(LogRow(t));
  return rows;
}

// Stores straight into the screen cells, leaving the screen's current attribute as it was. There
// is no wrapping, so the text must fit between column and the right edge.
void WriteCells(uint8_t column, uint8_t row, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    CellAt(ThePc.screen, column + i, row)[0] = static_cast<uint8_t>(text[i]);
    CellAt(ThePc.screen, column + i, row)[1] = attribute;
  }
}

// The test framework builds a new fixture for each test, so display starts fresh there. Calling
// SetUp again inside a test resets the machine but not display, whose bar position then carries
// over.
class ProgressDisplayTest : public ::testing::Test {
 protected:
  // Painting has to come before the markers and the release text, since it overwrites every cell.
  // Row 17 gets no text and keeps its '+' cells until the log is first drawn.
  void SetUp() override {
    TestMachineReset();
    // A picture of marked cells, with the idle markers and the release information that
    // the installer leaves in the log rows before unpacking.
    PaintScreen('+', 0x25);
    for (ScreenPlace marker :
         {kPathCreationMarker, kUnpackingFilesMarker, kErasingTempMarker, kDoneMarker})
      WriteCells(marker.column, marker.row, std::string(1, char(kStatusMarkerCharacter)),
                 kMarkerIdleAttribute);
    WriteCells(47, 14, "releaser: ACME", 0x07);
    WriteCells(47, 15, "date: 11-10-97", 0x07);
    WriteCells(47, 16, "time: 00:58", 0x07);
    WriteCells(47, 18, "hit a key to start unpacking...", 0x07);
    UseBarStep(4.0);
  }

  // The bar has 25 cells, so one cell stands for 4 percent. The tests' steps 1.0, 2.0 and 4.0 give
  // as many whole cells per entry, and 0.5 gives none.
  void UseBarStep(double barStep) { display.cellsPerEntry = BarStepCells(barStep); }

  void Entry(int i) { Entry(i, EntryLine(i)); }
  // The view passed to EntryStarting stays valid during that call, because even a temporary line
  // lives until the calling expression ends.
  void Entry(int i, const std::string& line) {
    display.EntryStarting(i, View(line));
    display.EntryDone(i);
  }

  // A whole run in the order the display expects: entries are numbered from 1, and AllDone comes
  // before Finished.
  void Run(int entries) {
    display.Started();
    for (int i = 1; i <= entries; ++i) Entry(i);
    display.AllDone();
    display.Finished();
  }

  static std::string Bar() { return ScreenChars(8, 43, 67); }
  static std::string Frame() { return ScreenChars(8, 68, 73); }
  static std::string FilledBar(unsigned cells) {
    // The qualification is needed: inside the fixture the member Run(int) hides the free function
    // that repeats a byte. cells must not exceed 25, or the unsigned subtraction wraps to a huge
    // count.
    return ::Run(cells, kShade) + std::string(25 - cells, ' ');
  }

  ProgressDisplay display{0};
};

TEST_F(ProgressDisplayTest, StartedDrawsTheEmptyBarAndFrameAndKeepsTheLogRows) {
  std::vector<std::string> releaseInformation = LogRows();
  display.Started();
  EXPECT_EQ(Bar(), std::string(25, ' '));
  EXPECT_EQ(ScreenAttributes(8, 43, 67), ::Run(25, 0x40));
  // The read-out is still dots here; the first number appears with EntryDone.
  EXPECT_EQ(Frame(), "[...%]");
  EXPECT_EQ(ScreenAttributes(8, 68, 73), ::Run(6, 0x04));
  EXPECT_EQ(LogRows(), releaseInformation);
}

TEST_F(ProgressDisplayTest, BarGrowsFourCellsPerEntryWithItsPercentage) {
  const char* readOuts[] = {".16", ".32", ".48", ".64", ".80", ".96"};
  display.Started();
  for (int i = 1; i <= 6; ++i) {
    Entry(i);
    SCOPED_TRACE(testing::Message() << "after entry " << i);
    EXPECT_EQ(Bar(), FilledBar(4 * i));
    EXPECT_EQ(ScreenAttributes(8, 43, 67), ::Run(25, 0x40));
    EXPECT_EQ(Frame(), std::string("[") + readOuts[i - 1] + "%]");
    // The three read-out characters are brighter (0x0C) than the brackets and the percent sign
    // (0x04).
    EXPECT_EQ(ScreenAttributes(8, 68, 73), "\x04\x0C\x0C\x0C\x04\x04");
    // The saved position is the next free cell: after six entries 24 cells are filled and it
    // stands on column 67, the last one, which AllDone then fills.
    EXPECT_EQ(display.bar.next.column, 43 + 4 * i);
    EXPECT_EQ(display.bar.next.row, 8);
  }
  display.AllDone();
  EXPECT_EQ(Bar(), FilledBar(25));
  EXPECT_EQ(Frame(), "[100%]");
  EXPECT_EQ(ScreenAttributes(8, 68, 73), "\x04\x0C\x0C\x0C\x04\x04");
  EXPECT_EQ(ScreenChars(8, 74, 80), "+++++++");
}

// The percentage follows from the entry number passed in, not from how many calls were made: one
// EntryDone(4) at four cells gives 16 cells, or 64 percent. With 0.5 the step is already zero
// cells, so entry 3 shows 0 and not 6.
TEST_F(ProgressDisplayTest, ReadOutIsPaddedWithDotsToThreeCharacters) {
  struct Case {
    double barStep;
    int entry;
    const char* frame;
  };
  const Case cases[] = {
      {2.0, 1, "[..8%]"}, {4.0, 4, "[.64%]"}, {1.0, 25, "[100%]"}, {0.5, 3, "[..0%]"}};
  for (const Case& c : cases) {
    // Restores the screen between cases, while the bar position moves on from the previous case;
    // the read-out compared here does not depend on it.
    SetUp();
    UseBarStep(c.barStep);
    display.Started();
    display.EntryDone(c.entry);
    EXPECT_EQ(Frame(), c.frame) << "BarStep " << c.barStep << ", entry " << c.entry;
  }
}

// AllDone fills the bar and shows 100 percent whatever the entries added, so a run whose step came
// to zero still ends complete.
TEST_F(ProgressDisplayTest, StepZeroLeavesTheBarEmptyUntilAllDone) {
  UseBarStep(0.5);
  display.Started();
  for (int i = 1; i <= 6; ++i) {
    Entry(i);
    EXPECT_EQ(Bar(), FilledBar(0)) << "after entry " << i;
    EXPECT_EQ(Frame(), "[..0%]") << "after entry " << i;
  }
  display.AllDone();
  EXPECT_EQ(Bar(), FilledBar(25));
  EXPECT_EQ(Frame(), "[100%]");
}

TEST_F(ProgressDisplayTest, BarContinuesFromTheSavedPositionNotTheBarStart) {
  // Started never resets the position; whatever moved it last is where cells go.
  display.bar.next = {51, 8};
  display.Started();
  display.EntryDone(1);
  // Column 51 is 8 cells past the bar's start at 43, so 8 blanks, 4 new cells and 13 blanks make
  // up the 25.
  EXPECT_EQ(Bar(), std::string(8, ' ') + ::Run(4, kShade) + std::string(13, ' '));
  EXPECT_EQ(display.bar.next.column, 55);
}

TEST_F(ProgressDisplayTest, LogShowsTheLatestEntriesAndScrollsOnTheSixth) {
  display.Started();
  for (int i = 1; i <= 4; ++i) Entry(i);
  EXPECT_EQ(LogRows(), Rows({EntryLine(1), EntryLine(2), EntryLine(3), EntryLine(4), ""}));
  Entry(5);
  EXPECT_EQ(LogRows(),
            Rows({EntryLine(1), EntryLine(2), EntryLine(3), EntryLine(4), EntryLine(5)}));
  Entry(6);
  EXPECT_EQ(LogRows(),
            Rows({EntryLine(2), EntryLine(3), EntryLine(4), EntryLine(5), EntryLine(6)}));
  for (uint8_t row = 14; row <= 18; ++row)
    EXPECT_EQ(ScreenAttributes(row, 47, 78), ::Run(32, 0x0F)) << "row " << int(row);
  display.AllDone();
  // Closing a full log moves it up two rows, dropping entries 2 and 3, and leaves a blank row
  // above the closing line.
  EXPECT_EQ(LogRows(), Rows({EntryLine(4), EntryLine(5), EntryLine(6), "", kClosingLine}));
}

// A log with free rows moves up by one at the end, so a single entry vanishes and three entries
// leave 2 and 3. A full log moves up by two: nine entries show 5 to 9 before the end and 7 to 9
// after it.
TEST_F(ProgressDisplayTest, FinalLogOfShortRuns) {
  struct Case {
    int entries;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {1, Rows({"", "", "", "", kClosingLine})},
      {3, Rows({EntryLine(2), EntryLine(3), "", "", kClosingLine})},
      {4, Rows({EntryLine(2), EntryLine(3), EntryLine(4), "", kClosingLine})},
      {9, Rows({EntryLine(7), EntryLine(8), EntryLine(9), "", kClosingLine})},
  };
  for (const Case& c : cases) {
    SetUp();
    UseBarStep(1.0);
    Run(c.entries);
    EXPECT_EQ(LogRows(), c.rows) << c.entries << " entries";
  }
}

TEST_F(ProgressDisplayTest, LogRowsAreCutOrBlankedToThirtyTwoCells) {
  const std::string longLine(40, 'L');
  display.Started();
  Entry(1, longLine);
  // The first drawing covers all of the release information.
  EXPECT_EQ(LogRows(), Rows({longLine.substr(0, 32), "", "", "", ""}));
  // The cells just right of the log keep their paint, which shows that the long line was cut and
  // did not run on.
  EXPECT_EQ(ScreenChars(14, 79, 80), "++");
  // The sixth entry scrolls the log once, which puts S2 on the row that held 32 L characters.
  for (int i = 2; i <= 6; ++i) Entry(i, "S" + std::to_string(i));
  // The short line now on row 14 leaves nothing of the long one.
  EXPECT_EQ(LogRows(), Rows({"S2", "S3", "S4", "S5", "S6"}));
}

// The values differ in two ways: 0x0C is the bright form of 0x04, and 0x80 is the blink bit of a
// PC text attribute. The first two markers blink from Started until Finished steadies them and
// sets the last one blinking.
TEST_F(ProgressDisplayTest, MarkersChangeOnTheirEvents) {
  auto attributes = [] {
    std::vector<int> a;
    for (ScreenPlace marker :
         {kPathCreationMarker, kUnpackingFilesMarker, kErasingTempMarker, kDoneMarker})
      a.push_back(AttributeAt(marker.column, marker.row));
    return a;
  };
  display.Started();
  EXPECT_EQ(attributes(), (std::vector<int>{0x8C, 0x8C, 0x04, 0x04}));
  Entry(1);
  EXPECT_EQ(attributes(), (std::vector<int>{0x8C, 0x8C, 0x04, 0x04}));
  display.AllDone();
  EXPECT_EQ(attributes(), (std::vector<int>{0x8C, 0x8C, 0x0C, 0x04}));
  display.Finished();
  EXPECT_EQ(attributes(), (std::vector<int>{0x0C, 0x0C, 0x0C, 0x8C}));
  // The clear at the finish uses what the last marker left.
  EXPECT_EQ(ThePc.screen.attribute, 0x8C);
  // The events change how the markers look, but their characters must remain those SetUp placed.
  for (ScreenPlace marker :
       {kPathCreationMarker, kUnpackingFilesMarker, kErasingTempMarker, kDoneMarker})
    EXPECT_EQ(CharAt(marker.column, marker.row), kStatusMarkerCharacter);
}

// The snapshot is taken after SetUp, so a stray write shows as a cell that no longer matches. A
// write that repeats a cell's existing character and attribute would go unnoticed.
TEST_F(ProgressDisplayTest, WritesNothingOutsideItsPlaces) {
  uint8_t before[kTextBufferBytes];
  std::memcpy(before, ThePc.screen.cells, sizeof before);
  Run(6);
  // Coordinates count from 1, as CellDifferences passes them. Columns 43 to 73 of row 8 cover the
  // 25 bar cells and the 6 read-out cells; cells for which this returns true are skipped.
  auto ours = [](unsigned column, unsigned row) {
    if (row == 8 && column >= 43 && column <= 73) return true;
    if (row >= 14 && row <= 18 && column >= 47 && column <= 78) return true;
    for (ScreenPlace marker :
         {kPathCreationMarker, kUnpackingFilesMarker, kErasingTempMarker, kDoneMarker})
      if (column == marker.column && row == marker.row) return true;
    return false;
  };
  EXPECT_EQ(CellDifferences(before, ours), "");
}

}  // namespace
