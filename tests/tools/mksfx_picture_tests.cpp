// `mksfx picture convert` and `mksfx picture check` on files written for the tests, and a
// build that takes ANSI art as its picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/release_block_io.h"

namespace {

using testing::HasSubstr;

struct Cell {
  char ch;
  uint8_t attribute;
  bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
  return out << "'" << c.ch << "' " << std::hex << static_cast<int>(c.attribute);
}

Cell CellOf(const std::string& image, int column, int row) {
  size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
  return Cell{image[at], static_cast<uint8_t>(image[at + 1])};
}

// A SAUCE record: "SAUCE00", then fields of no interest here, with the comment count.
std::string SauceRecord(uint8_t comments) {
  std::string record = "SAUCE00" + std::string("Sunset") + std::string(115, 'S');
  record.resize(128, ' ');
  record[104] = static_cast<char>(comments);
  return record;
}

class MksfxPictureTest : public ::testing::Test {
 protected:
  ToolRun Convert(const std::string& art) {
    folder_.Write("ART.ANS", art);
    return RunTool({MKSFX, "picture", "convert", folder_.Path("ART.ANS").string(), "-o",
                    folder_.Path("ART.BIN").string()});
  }
  TempFolder folder_;
};

TEST_F(MksfxPictureTest, ConvertsColoursBlinkAndCursorMovement) {
  const std::string art =
      "\x1b[0mAB"
      "\x1b[1;31mR"     // bold red: bright red
      "\x1b[5;44;33mY"  // blinking, still bold, yellow on blue
      "\x1b[0m\r\n"
      "\x1b[5;10HX"               // row 5, column 10
      "\x1b[2CY"                  // two right
      "\x1b[AU"                   // one up
      "\x1b[3DL"                  // three left
      "\x1b[s\x1b[20;1HS\x1b[uT"  // saved, moved, restored
      "\x1b[7;75H0123456789"      // wraps at column 80
      "\x1b[32m\tG"               // tab to column 9 of row 8
      "\x1b[22;7mV";              // reverse video, bold off
  ToolRun run = Convert(art);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string image = folder_.Read("ART.BIN");
  ASSERT_EQ(image.size(), 4000u);

  struct Expected {
    int column, row;
    Cell cell;
  };
  const Expected cells[] = {
      {1, 1, {'A', 0x07}},  {2, 1, {'B', 0x07}},  {3, 1, {'R', 0x0C}},   {4, 1, {'Y', 0x9E}},
      {5, 1, {' ', 0x07}},  {10, 5, {'X', 0x07}}, {13, 5, {'Y', 0x07}},  {14, 4, {'U', 0x07}},
      {12, 4, {'L', 0x07}}, {1, 20, {'S', 0x07}}, {13, 4, {'T', 0x07}},  {75, 7, {'0', 0x07}},
      {80, 7, {'5', 0x07}}, {1, 8, {'6', 0x07}},  {4, 8, {'9', 0x07}},   {9, 8, {'G', 0x02}},
      {10, 8, {'V', 0x20}}, {1, 2, {' ', 0x07}},  {80, 25, {' ', 0x07}},
  };
  for (const Expected& e : cells) {
    SCOPED_TRACE(std::to_string(e.column) + "," + std::to_string(e.row));
    EXPECT_EQ(CellOf(image, e.column, e.row), e.cell);
  }
}

TEST_F(MksfxPictureTest, TheEndMarkAndSauceAreNotDrawn) {
  // Behind 1Ah: text a plain TYPE would never show, then the record.
  ToolRun marked = Convert(
      "Hi\x1a"
      "after the mark" +
      SauceRecord(0));
  ASSERT_EQ(marked.exitCode, 0) << marked.standardError;
  std::string image = folder_.Read("ART.BIN");
  EXPECT_EQ(CellOf(image, 2, 1), (Cell{'i', 0x07}));
  EXPECT_EQ(CellOf(image, 3, 1), (Cell{' ', 0x07}));

  // Without the mark, the record and its comment block are still cut off.
  std::string comment = "COMNT" + std::string(64, 'c');
  ToolRun unmarked = Convert("Hi" + comment + SauceRecord(1));
  ASSERT_EQ(unmarked.exitCode, 0) << unmarked.standardError;
  image = folder_.Read("ART.BIN");
  EXPECT_EQ(CellOf(image, 3, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(CellOf(image, 1, 2), (Cell{' ', 0x07}));
}

TEST_F(MksfxPictureTest, ArtTallerThanTheScreenKeepsItsFirstRows) {
  std::string art;
  for (int row = 1; row <= 27; ++row) art += "row " + std::to_string(row) + "\r\n";
  ToolRun run = Convert(art);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_THAT(run.standardError, HasSubstr("the picture keeps rows 1-25"));
  const std::string image = folder_.Read("ART.BIN");
  EXPECT_EQ(CellOf(image, 5, 25), (Cell{'2', 0x07}));
  EXPECT_EQ(CellOf(image, 6, 25), (Cell{'5', 0x07}));
}

TEST_F(MksfxPictureTest, CheckNamesTheBrokenCells) {
  std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  auto set = [&](int column, int row, char ch, uint8_t attribute) {
    size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
    picture[at] = ch;
    picture[at + 1] = static_cast<char>(attribute);
  };
  set(40, 12, ' ', 0x04);  // the "erasing temp" marker is gone
  for (int column = 50; column <= 53; ++column) set(column, 15, '\xDB', 0x4E);  // art in the log
  set(60, 18, 'x', 0x0F);
  folder_.Write("BROKEN.BIN", picture);
  const std::string path = folder_.Path("BROKEN.BIN").string();

  ToolRun run = RunTool({MKSFX, "picture", "check", path});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardOutput,
            path + ": the marker \"erasing temp\" at (40,12) is not character 254 in 04h\n" + path +
                ": the place of activity log row 2 at (50,15)-(53,15) holds 4 wrong cells, the "
                "first character 219 in 4Eh\n" +
                path + ": the place of activity log row 5 at (60,18) holds character 120 in 0Fh\n");

  ToolRun whole = RunTool({MKSFX, "picture", "check", DEFAULT_PICTURE});
  EXPECT_EQ(whole.exitCode, 0);
  EXPECT_THAT(whole.standardOutput, HasSubstr("suits the installer"));
}

TEST_F(MksfxPictureTest, ABuildTakesAnsiArtAsItsPicture) {
  // The default picture written out as ANSI art: one positioned, coloured cell at a time.
  const std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  const char* ansiColour = "04261537";  // PC colour -> ANSI colour digit
  std::string art;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      if (row == 25 && column == 80) break;  // the last cell would wrap below the screen
      Cell c = CellOf(picture, column, row);
      art += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H\x1b[0;" +
             (c.attribute & 8 ? "1;" : "") + "3" + ansiColour[c.attribute & 7] + ";4" +
             ansiColour[(c.attribute >> 4) & 7] + "m" + c.ch;
    }
  WriteRelease(folder_, MixedRelease(),
               "releaser = \"TESTER\"\ndate = \"11-10-97\"\ntime = \"00:58\"\n"
               "viewer = '\\VIEW.EXE'\npicture = \"SUNSET.ANS\"\n");
  folder_.Write("SUNSET.ANS", art);

  ToolRun run = BuildRelease(folder_);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  std::string installer = folder_.Read("INSTALL.EXE");
  std::vector<uint8_t> bytes(installer.begin(), installer.end());
  BlockContents block = ReadBlock(bytes, FindReleaseBlock(bytes).value());
  std::string image(block.screenImage.begin(), block.screenImage.end());
  EXPECT_EQ(image.substr(0, 3998), picture.substr(0, 3998));
}

}  // namespace

namespace {

// The default picture as a template: the very bytes the stub carries, a picture that passes
// the house check, and an output refused like any other.
TEST(MksfxPictureDefaultTest, WritesTheStubsBuiltInPicture) {
  TempFolder folder;
  const std::string written = folder.Path("SCREEN.BIN").string();
  ToolRun run = RunTool({MKSFX, "picture", "default", "-o", written});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(TempFolder::ReadFileBytes(written), TempFolder::ReadFileBytes(DEFAULT_PICTURE));
  ToolRun check = RunTool({MKSFX, "picture", "check", "--house", written});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput << check.standardError;
}

TEST(MksfxPictureDefaultTest, RefusesAFolderOrAMissingOutput) {
  TempFolder folder;
  ToolRun intoFolder = RunTool({MKSFX, "picture", "default", "-o", folder.Path("").string()});
  EXPECT_EQ(intoFolder.exitCode, 1);
  EXPECT_THAT(intoFolder.standardError, HasSubstr("SCREEN.BIN"));
  ToolRun noOutput = RunTool({MKSFX, "picture", "default"});
  EXPECT_EQ(noOutput.exitCode, 2);
  EXPECT_THAT(noOutput.standardError, HasSubstr("--output"));
}

}  // namespace
