// The console on the emulated PC: attribute arithmetic, the cursor, teletype output with
// its controls, wrapping and scrolling, clearing, ConsoleStart and the text memory.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "platform/vga_ports.h"

namespace {

// Coordinates are 1-based, column first, and a cell is two bytes: the character, then its
// attribute. Reading the machine's screen directly keeps these checks independent of the console
// calls under test.
uint8_t CharAt(uint8_t column, uint8_t row) {
  return CellAt(ThePc.screen, column, row)[0];
}
uint8_t AttrAt(uint8_t column, uint8_t row) {
  return CellAt(ThePc.screen, column, row)[1];
}

std::string RowText(uint8_t row) {
  // Column c lands at index c - 1, so the text from column 10 on starts at substr(9).
  std::string s;
  for (uint8_t c = 1; c <= kScreenColumns; ++c) s += static_cast<char>(CharAt(c, row));
  return s;
}

// Every cell of the row holds ch in attribute attr.
bool RowIs(uint8_t row, uint8_t ch, uint8_t attr) {
  for (uint8_t c = 1; c <= kScreenColumns; ++c)
    if (CharAt(c, row) != ch || AttrAt(c, row) != attr) return false;
  return true;
}

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The order matters: ConsoleStart takes its attribute from the cell under the cursor, so the
    // machine must be reset first. The tests then start from grey on black, 07h.
    TestMachineReset();
    ConsoleStart();
  }
};

TEST_F(ConsoleTest, ForegroundAndBackgroundCombineIntoTheAttribute) {
  // 28 is 16 + 12: the 16 becomes the blink bit 80h and the 12 stays as the low four bits, 0Ch.
  SetForeground(28);
  SetBackground(0);
  EXPECT_EQ(ThePc.screen.attribute, 0x8C);  // blinking light red on black
  SetForeground(12);
  EXPECT_EQ(ThePc.screen.attribute, 0x0C);  // below 16 clears the blink
  // 9 & 7 is 1, which goes into bits 4 to 6: 10h + 0Ch = 1Ch. The dropped bit must not spill into
  // the blink bit.
  SetBackground(9);                         // only the low three bits count
  EXPECT_EQ(ThePc.screen.attribute, 0x1C);
  SetForeground(31);  // the background stays
  EXPECT_EQ(ThePc.screen.attribute, 0x9F);
  // 6 replaces the 1 in bits 4 to 6: 80h + 60h + 0Fh = EFh.
  SetBackground(6);  // the blink and the foreground stay
  EXPECT_EQ(ThePc.screen.attribute, 0xEF);
}

TEST_F(ConsoleTest, PlaceCursorOutsideTheScreenDoesNothing) {
  // Neither the home position nor an edge, so a call that clamped or homed the cursor instead of
  // ignoring the request would show.
  PlaceCursor(7, 9);
  const uint8_t outside[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}};
  for (const auto& p : outside) {
    PlaceCursor(p[0], p[1]);
    EXPECT_EQ(CursorColumn(), 7) << int(p[0]) << "," << int(p[1]);
    EXPECT_EQ(CursorRow(), 9) << int(p[0]) << "," << int(p[1]);
  }
  // The far and near corners are the last positions accepted, which pins the limits just inside
  // the refused ones.
  PlaceCursor(80, 25);
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
  PlaceCursor(1, 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, TextLandsAtTheCursorInTheCurrentAttribute) {
  SetForeground(14);
  SetBackground(1);
  PlaceCursor(10, 3);
  WriteText(Lit("abc"));
  EXPECT_EQ(RowText(3).substr(9, 3), "abc");
  EXPECT_EQ(AttrAt(10, 3), 0x1E);
  EXPECT_EQ(AttrAt(12, 3), 0x1E);
  EXPECT_EQ(AttrAt(13, 3), 0x07);  // past the text: untouched
  EXPECT_EQ(CursorColumn(), 13);
  EXPECT_EQ(CursorRow(), 3);
  // The text memory is the same cells: row 3, column 10 at offset 2 * (2 * 80 + 9).
  EXPECT_EQ(TextBuffer()[2 * (2 * 80 + 9)], 'a');
  EXPECT_EQ(TextBuffer()[2 * (2 * 80 + 9) + 1], 0x1E);
}

TEST_F(ConsoleTest, EveryCodeButTheFourControlsIsDrawnAsItsGlyph) {
  for (unsigned code = 0; code < 256; ++code) {
    if (code == 7 || code == 8 || code == 10 || code == 13) continue;
    // Placed anew for each code, since drawing advances the cursor; column 40 is far enough from
    // the edge that no wrap interferes.
    PlaceCursor(40, 12);
    WriteText(static_cast<uint8_t>(code));
    EXPECT_EQ(CharAt(40, 12), code);
    EXPECT_EQ(CursorColumn(), 41) << code;
    EXPECT_EQ(CursorRow(), 12) << code;
  }
  // The ones the installer relies on, in one text: shade, block, and a tab left as it is.
  PlaceCursor(1, 2);
  const uint8_t codes[] = {176, 254, 9, 'x'};
  // The length is passed explicitly, so the view covers exactly these four codes.
  WriteText(TextView{codes, 4});
  EXPECT_EQ(CharAt(1, 2), 176);
  EXPECT_EQ(CharAt(2, 2), 254);
  EXPECT_EQ(CharAt(3, 2), 9);
  EXPECT_EQ(CharAt(4, 2), 'x');
}

TEST_F(ConsoleTest, ControlsMoveTheCursorWithoutDrawing) {
  PlaceCursor(5, 7);
  WriteText(Lit("\a"));
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CharAt(5, 7), ' ');
  WriteText(Lit("\b"));
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CharAt(4, 7), ' ');
  WriteText(Lit("\n"));  // down, same column
  EXPECT_EQ(CursorColumn(), 4);
  EXPECT_EQ(CursorRow(), 8);
  WriteText(Lit("\r"));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 8);
  WriteText(Lit("\b\b"));  // never past column 1, never up a row
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 8);
  // Checking the whole screen shows that no control left a glyph or changed an attribute anywhere,
  // not just at the cells visited.
  for (uint8_t r = 1; r <= kScreenRows; ++r) EXPECT_TRUE(RowIs(r, ' ', 0x07)) << int(r);
}

TEST_F(ConsoleTest, WritingPastColumn80WrapsToTheNextRow) {
  PlaceCursor(79, 3);
  // x and y fill columns 79 and 80, z goes to column 1 of row 4, and the cursor ends after it in
  // column 2.
  WriteText(Lit("xyz"));
  EXPECT_EQ(CharAt(79, 3), 'x');
  EXPECT_EQ(CharAt(80, 3), 'y');
  EXPECT_EQ(CharAt(1, 4), 'z');
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CharAt(1, 3), ' ');  // no scroll on a middle row
}

// Rows 1..25 marked 'A'..'Y' in attribute 07h, so a scroll shows as shifted letters.
void MarkRows() {
  for (uint8_t r = 1; r <= kScreenRows; ++r) {
    // Only the character byte is stored, so attributes, cursor and current attribute stay as the
    // test set them.
    for (uint8_t c = 1; c <= kScreenColumns; ++c) CellAt(ThePc.screen, c, r)[0] = 'A' + r - 1;
  }
}

void ExpectScrolledOnceWithBlankRowIn(uint8_t attr) {
  // After one scroll row r holds what row r + 1 held: row 1 shows 'B' and row 24 shows 'Y'. Two
  // scrolls or none would shift every letter.
  for (uint8_t r = 1; r < kScreenRows; r++) EXPECT_EQ(CharAt(1, r), 'A' + r) << int(r);
  EXPECT_TRUE(RowIs(kScreenRows, ' ', attr));
}

TEST_F(ConsoleTest, ACharacterAtTheLastCellScrollsUpWithTheNewRowInTheCurrentAttribute) {
  MarkRows();
  SetForeground(15);
  SetBackground(4);
  PlaceCursor(80, 25);
  // The scroll comes at once, not with the next character: the '!' drawn on row 25 is already on
  // row 24 when the call returns.
  WriteText('!');
  EXPECT_EQ(CharAt(80, 24), '!');
  EXPECT_EQ(AttrAt(80, 24), 0x4F);
  CellAt(ThePc.screen, 80, 24)[0] = 'Y';  // restore the mark for the row check
  ExpectScrolledOnceWithBlankRowIn(0x4F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, LineFeedAndLineBreakOnTheLastRowScroll) {
  MarkRows();
  // Background 2 joins the starting foreground 7, giving 27h for the blank row.
  SetBackground(2);
  PlaceCursor(30, 25);
  // Code 10 alone keeps column 30; the line break below also returns to column 1.
  WriteText(10);
  ExpectScrolledOnceWithBlankRowIn(0x27);
  EXPECT_EQ(CursorColumn(), 30);
  EXPECT_EQ(CursorRow(), 25);

  // The first scroll shifted the letters, so they are marked again before the second is measured.
  MarkRows();
  WriteLineBreak();
  ExpectScrolledOnceWithBlankRowIn(0x27);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);

  // Above the last row a line break only moves the cursor, here from row 10 to row 11.
  PlaceCursor(30, 10);
  WriteLineBreak();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
}

TEST_F(ConsoleTest, ClearScreenFillsWithSpacesInTheCurrentAttributeAndHomesTheCursor) {
  MarkRows();
  SetForeground(15);
  SetBackground(1);
  // Away from home, so that the homing is seen.
  PlaceCursor(40, 20);
  ClearScreen();
  for (uint8_t r = 1; r <= kScreenRows; ++r) EXPECT_TRUE(RowIs(r, ' ', 0x1F)) << int(r);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, DirectStoresMoveNeitherCursorNorAttribute) {
  PlaceCursor(3, 4);
  SetForeground(10);
  uint8_t* text = TextBuffer();
  // Each byte gets the low byte of its own offset, so a cell read back reveals which offset it
  // lives at.
  for (unsigned i = 0; i < kTextBufferBytes; ++i) text[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(ThePc.screen.attribute, 0x0A);
  // Row 2 starts after 80 cells of two bytes, at offset 160; the last cell's attribute is at 3999,
  // whose low byte is 159.
  EXPECT_EQ(CharAt(1, 2), static_cast<uint8_t>(160));
  EXPECT_EQ(AttrAt(80, 25), static_cast<uint8_t>(3999));
}

TEST_F(ConsoleTest, SetCursorLinesSetsTheShape) {
  // A start line of 32 sets bit 5, which turns the cursor off on VGA hardware.
  SetCursorLines(32, 0);
  EXPECT_TRUE(CursorHidden(ThePc.screen));
  SetCursorLines(0, 7);
  EXPECT_FALSE(CursorHidden(ThePc.screen));
  EXPECT_EQ(ThePc.screen.cursorStart, 0);
  EXPECT_EQ(ThePc.screen.cursorEnd, 7);
}

class ConsoleStartTest : public testing::Test {
 protected:
  // ConsoleStart is left to each test, which first arranges the screen it is to find.
  void SetUp() override { TestMachineReset(); }
};

TEST_F(ConsoleStartTest, TakesTheAttributeUnderTheCursorWithoutBlink) {
  ThePc.screen.cursorColumn = 12;
  ThePc.screen.cursorRow = 18;
  // 9Eh without its top bit is 1Eh, the attribute expected below.
  CellAt(ThePc.screen, 12, 18)[1] = 0x9E;
  ConsoleStart();
  EXPECT_EQ(ThePc.screen.attribute, 0x1E);
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 18);
}

TEST_F(ConsoleStartTest, KeepsATextModeAndReplacesAnyOtherWithColourText) {
  struct Case {
    uint8_t mode;
    bool kept;
  };
  // 0 to 3 and 7 are the text modes; the others are graphics modes.
  const Case cases[] = {{0, true},  {1, true},  {2, true},     {3, true},     {7, true},
                        {4, false}, {6, false}, {0x0D, false}, {0x12, false}, {0x13, false}};
  for (const Case& c : cases) {
    TestMachineReset();
    ThePc.screen.videoMode = c.mode;
    // A marked cell under the cursor tells the outcomes apart: it survives if the mode is kept and
    // is wiped by a mode set.
    CellAt(ThePc.screen, 5, 6)[0] = 'Q';
    CellAt(ThePc.screen, 5, 6)[1] = 0x3B;
    ThePc.screen.cursorColumn = 5;
    ThePc.screen.cursorRow = 6;
    PortOut(kDacWriteIndexPort, 1);  // a palette the program left behind
    // The DAC takes red, green and blue in three writes to the data port, so entry 1 becomes 9, 9,
    // 9.
    for (int i = 0; i < 3; ++i) PortOut(kDacDataPort, 9);
    ConsoleStart();
    SCOPED_TRACE(int(c.mode));
    if (c.kept) {
      EXPECT_EQ(ThePc.screen.videoMode, c.mode);
      EXPECT_EQ(CharAt(5, 6), 'Q');
      // 3Bh has no blink bit, so it is taken over whole.
      EXPECT_EQ(ThePc.screen.attribute, 0x3B);
      EXPECT_EQ(CursorColumn(), 5);
    } else {
      EXPECT_EQ(ThePc.screen.videoMode, 3);
      EXPECT_EQ(CharAt(5, 6), ' ');
      // The mode set has already blanked the screen, so the attribute comes from a fresh 07h cell
      // and not from the 3Bh stored above.
      EXPECT_EQ(ThePc.screen.attribute, 0x07);
      EXPECT_EQ(CursorColumn(), 1);
      EXPECT_EQ(CursorRow(), 1);
      EXPECT_EQ(ThePc.dac.rgb[1][2], 42);  // the mode set reloads the text palette
    }
  }
}

}  // namespace
