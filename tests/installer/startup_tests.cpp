// Installer startup on the test backend: the highlighted lines and their colours, the
// cursor shapes, and the order of startup with a full, an empty and a truncated package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "installer/startup.h"
#include "platform/console.h"
#include "platform/pc/machine.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "screen/screen_layout.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

// Used both for the release block and for the stub that WriteInstaller puts in front of the
// package; the two have to agree.
constexpr int32_t kStubBytes = 23264;
const std::string kFirstLine = "separated installation package archive from executable...";
const std::string kSecondLine = "file allocation index read...";

// Rows and columns count from 1, and a cell is two bytes, the character before its attribute. Row
// 2, column 3 is cell 82, so its character is byte 164 and its attribute byte 165. `to` must stay
// below 255, or the uint8_t column would wrap and the loop never end.
std::string RowText(const TextScreen& screen, uint8_t row, uint8_t from = 1, uint8_t to = 80) {
  std::string text;
  for (uint8_t column = from; column <= to; ++column)
    text.push_back(static_cast<char>(screen.cells[((row - 1) * 80 + column - 1) * 2]));
  return text;
}

uint8_t AttributeAt(const TextScreen& screen, uint8_t column, uint8_t row) {
  return screen.cells[((row - 1) * 80 + column - 1) * 2 + 1];
}

// 'B' for a cell in colour + 8, 'n' for one in colour: the expected highlight of a message.
std::string Highlights(const TextScreen& screen, uint8_t row, size_t length, uint8_t colour,
                       uint8_t background) {
  std::string marks;
  for (size_t i = 0; i < length; ++i) {
    uint8_t attribute = AttributeAt(screen, static_cast<uint8_t>(1 + i), row);
    // The background is the high four bits and the foreground the low four, so colour must be at
    // most 7 for colour + 8 to fit. Colour 3 on background 1 gives 0x1B for 'B' and 0x13 for 'n';
    // any other attribute becomes '?', which shows where a message went wrong.
    if (attribute == (background << 4 | (colour + 8)))
      marks.push_back('B');
    else if (attribute == (background << 4 | colour))
      marks.push_back('n');
    else
      marks.push_back('?');
  }
  return marks;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ThePc is global, so without the reset a test would start with the screen and cursor of the
    // one before it.
    TestMachineReset();
    release_ = MakeTestRelease(kStubBytes, ThisBuildsTable());
  }

  // The block records the CRC of the package written.
  void WriteInstaller(const std::string& package) {
    // Computed from the bytes actually written, so even a shortened package matches its recorded
    // CRC, and a mismatch is not what the truncation test provokes.
    release_.packageCrc = PackageCrc(package);
    drive_.WriteFile("INSTALL.EXE", StubImage(kStubBytes) + package);
    VirtualSetOwnExecutablePath("C:\\INSTALL.EXE");
  }

  TempDrive drive_;
  ReleaseBlock release_;
};

TEST_F(StartupTest, WriteHighlightedBrightensTheFirstCharacterOfEveryWord) {
  struct Case {
    std::string message;
    uint8_t colour;
    uint8_t background;
    std::string marks;
  };
  // A character is bright when it is the first or follows a space, and that holds for spaces too.
  // In "a  b" the first space follows a letter and is normal, while the second space and the b
  // each follow a space; in " x" the leading space is bright as the first character.
  const Case cases[] = {
      {kSecondLine, 2, 0, "BnnnnBnnnnnnnnnnBnnnnnBnnnnnn"},
      {"a  b", 2, 0, "BnBB"},  // the second space is bright, and so is the next initial
      {" x", 4, 0, "BB"},
      {"word", 7, 0, "Bnnn"},
      {"on blue", 3, 1, "BnnBnnn"},  // the background stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestMachineReset();
    SetBackground(c.background);
    // Highlights reads from column 1, so each message has to start there.
    PlaceCursor(1, 1);
    WriteHighlighted(Lit(c.message.c_str()), c.colour);

    EXPECT_EQ(RowText(ThePc.screen, 1, 1, static_cast<uint8_t>(c.message.size())), c.message);
    EXPECT_EQ(Highlights(ThePc.screen, 1, c.message.size(), c.colour, c.background), c.marks);
    // The cursor rests just past the text: column 5 after "word".
    EXPECT_EQ(ThePc.screen.cursorColumn, 1 + c.message.size());
  }
}

TEST_F(StartupTest, WriteHighlightedEndsInTheColourAfterAWord) {
  // A start colour unlike the one asked for, so the check cannot pass on a leftover. The end
  // colour is the plain 2, not the bright 10 used for the initial.
  SetForeground(15);
  WriteHighlighted(Lit("ab"), 2);
  EXPECT_EQ(ThePc.screen.attribute & 0x0F, 2);
}

TEST_F(StartupTest, AnEmptyMessageWritesNothingAndLeavesTheColour) {
  SetForeground(15);
  PlaceCursor(10, 4);
  const PcMachine before = ThePc;

  WriteHighlighted(Lit(""), 2);

  // The foreground goes from 15 to 2 although no character is written: an empty message still sets
  // the colour.
  EXPECT_EQ(ThePc.screen.attribute & 0x0F, 2);
  EXPECT_EQ(ThePc.screen.cursorColumn, 10);
  // Building the strings with an explicit length compares the whole buffer; a zero byte would
  // otherwise end the comparison early.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ThePc.screen.cells), kTextBufferBytes),
            std::string(reinterpret_cast<const char*>(before.screen.cells), kTextBufferBytes));
}

TEST_F(StartupTest, CursorShapesByType) {
  struct Case {
    uint8_t type;
    uint8_t start;
    uint8_t end;
  };
  const Case cases[] = {{0, 0, 7}, {1, 6, 7}, {2, 32, 0}, {3, 4, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetCursorShape(c.type);
    EXPECT_EQ(ThePc.screen.cursorStart, c.start);
    EXPECT_EQ(ThePc.screen.cursorEnd, c.end);
  }
  // Shape 3 is set first because its start line, 4, is shared by no other shape in the table, so a
  // change made by type 4 to one of those would show.
  SetCursorShape(3);
  SetCursorShape(4);  // not a shape: nothing changes
  EXPECT_EQ(ThePc.screen.cursorStart, 4);
  EXPECT_EQ(ThePc.screen.cursorEnd, 7);
}

TEST_F(StartupTest, ReportsBothPhasesOnTheDosScreen) {
  const std::string package = PackageBytes(ThisBuildsTable());
  WriteInstaller(package);
  PlaceCursor(1, 5);  // where a shell left it

  // Runs in the test's own process, since with a whole package RunStartup returns. The next two
  // tests expect it to end the program and so need a child.
  RunStartup(release_);

  const TextScreen& screen = ThePc.screen;
  // Startup moves to a new line before writing, so the row where the shell left the cursor stays
  // blank and the messages take rows 6 and 7.
  EXPECT_EQ(RowText(screen, 5), std::string(80, ' '));
  EXPECT_EQ(RowText(screen, 6, 1, static_cast<uint8_t>(kFirstLine.size())), kFirstLine);
  EXPECT_EQ(Highlights(screen, 6, kFirstLine.size(), 2, 0),
            "BnnnnnnnnnBnnnnnnnnnnnnBnnnnnnnBnnnnnnnBnnnnBnnnnnnnnnnnn");
  EXPECT_EQ(RowText(screen, 7, 1, static_cast<uint8_t>(kSecondLine.size())), kSecondLine);
  EXPECT_EQ(Highlights(screen, 7, kSecondLine.size(), 2, 0), "BnnnnBnnnnnnnnnnBnnnnnBnnnnnn");
  // No line break after the second line.
  EXPECT_EQ(screen.cursorRow, 7);
  // The second line has 29 characters, which puts the cursor at column 30.
  EXPECT_EQ(screen.cursorColumn, 1 + kSecondLine.size());
  EXPECT_TRUE(CursorHidden(screen));
  EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV"), package);
}

TEST_F(StartupTest, NothingAppendedEndsAfterTheFirstLine) {
  WriteInstaller("");

  ChildResult result = RunInChild([this] {
    RunStartup(release_);
    // Reached only if RunStartup returns. An exit code of 77 would give that away, so the 0
    // expected below shows that startup ended the program itself.
    EndProgram(77);
  });

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  // The child's changes to ThePc do not reach this process, so the screen is read from the machine
  // state handed back with the result.
  const TextScreen& screen = result.finalMachine.screen;
  EXPECT_EQ(RowText(screen, 2, 1, static_cast<uint8_t>(kFirstLine.size())), kFirstLine);
  EXPECT_EQ(RowText(screen, 3), std::string(80, ' '));
  EXPECT_EQ(screen.cursorRow, 3);  // the line break after the first line
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_TRUE(CursorHidden(screen));
  EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV"), "");
}

TEST_F(StartupTest, ATruncatedPackageEndsBeforeTheSecondLine) {
  // Keeps only the first 45000 bytes of the package.
  const std::string package = PackageBytes(ThisBuildsTable()).substr(0, 45000);
  WriteInstaller(package);

  ChildResult result = RunInChild([this] {
    RunStartup(release_);
    EndProgram(77);
  });

  // Neither 0 nor 77: the run ended inside startup, and with an error. The pattern below fixes the
  // source file but leaves the line number open, so edits to that file do not break the test.
  EXPECT_EQ(result.exitCode, 100);
  EXPECT_THAT(result.standardOutput,
              testing::MatchesRegex("Runtime error 100 at package/separation\\.cpp:[0-9]+\\.\n"));
  const TextScreen& screen = result.finalMachine.screen;
  EXPECT_EQ(RowText(screen, 2, 1, static_cast<uint8_t>(kFirstLine.size())), kFirstLine);
  EXPECT_EQ(RowText(screen, 3), std::string(80, ' '));
  EXPECT_FALSE(drive_.Exists("TEMPINST.TRV"));  // the failed run takes its copy away
}

}  // namespace
