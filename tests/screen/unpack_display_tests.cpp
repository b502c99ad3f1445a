// The progress display attached to the real unpacking engine, on drive C: in a temporary
// host directory: this build's release unpacked onto a picture, and the final screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/unpack.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "release/bar_step.h"
#include "release/release_block.h"
#include "screen/progress_display.h"
#include "screen/screen_layout.h"
#include "screen/status_marker.h"
#include "tests/screen/screen_probe.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

ReleaseBlock scenarioBlock;

using Cells = std::vector<uint8_t>;  // 4000 bytes, as in the text buffer

void Put(Cells& cells, unsigned column, unsigned row, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    size_t at = ((row - 1) * 80 + column - 1 + i) * 2;
    cells[at] = static_cast<uint8_t>(text[i]);
    cells[at + 1] = attribute;
  }
}

// A picture that meets what the layout needs: art on the left and in two bands, the six
// idle markers with their labels, the log gutter, and blank white-on-black everywhere the
// program writes.
Cells Picture() {
  Cells cells(kTextBufferBytes);
  for (unsigned row = 1; row <= 25; ++row) Put(cells, 1, row, std::string(80, ' '), 0x0F);
  for (unsigned row = 1; row <= 23; ++row)
    for (unsigned column = 1; column <= 35; ++column)
      Put(cells, column, row, "\xB2", static_cast<uint8_t>(0x10 + (row * 3 + column) % 0x6F));
  for (unsigned row : {1u, 2u, 3u, 4u, 5u, 6u, 20u, 21u, 22u})
    Put(cells, 36, row, std::string(44, '\xDB'), static_cast<uint8_t>(0x01 + row % 14));
  for (unsigned row = 13; row <= 18; ++row) Put(cells, 36, row, std::string(8, '\xB0'), 0x06);
  const struct {
    ScreenPlace marker;
    const char* label;
  } markers[] = {{kUserInputMarker, "user input"},       {kValidationMarker, "validation"},
                 {kPathCreationMarker, "path creation"}, {kUnpackingFilesMarker, "unpacking files"},
                 {kErasingTempMarker, "erasing temp"},   {kDoneMarker, "done!"}};
  for (const auto& m : markers) {
    Put(cells, m.marker.column, m.marker.row, "\xFE ", 0x04);
    Put(cells, m.marker.column + 2, m.marker.row, m.label, 0x05);
  }
  for (unsigned row = 14; row <= 18; ++row) Put(cells, 45, row, ">", 0x04);
  return cells;
}

// The screen as the installer leaves it when unpacking begins: the prompt replaced by the
// progress label, the field erased, the first two markers done, the release information.
Cells BeforeUnpacking() {
  Cells cells = Picture();
  Put(cells, 38, 7, "progress      ", 0x0F);
  Put(cells, 37, 8, std::string(43, ' '), 0x0F);
  Put(cells, kUserInputMarker.column, kUserInputMarker.row, "\xFE", 0x0C);
  Put(cells, kValidationMarker.column, kValidationMarker.row, "\xFE", 0x0C);
  Put(cells, 47, 14, "releaser: SFX TEAM", 0x07);
  Put(cells, 47, 15, "date: 11-10-97", 0x07);
  Put(cells, 47, 16, "time: 00:58", 0x07);
  Put(cells, 47, 18, "hit a key to start unpacking...", 0x07);
  return cells;
}

std::string Pad32(const std::string& s) {
  return s + std::string(32 - s.size(), ' ');
}

class UnpackDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    drive.MakeDirectory("START");
    drive.MakeDirectory("DEST");
    ASSERT_EQ(chdir(drive.HostPath("START").c_str()), 0);

    // This build's table and bar step.
    std::memset(&scenarioBlock, 0, sizeof scenarioBlock);
    scenarioBlock.tableCapacity = kTableCapacity;
    scenarioBlock.barStep = 4.0;
    std::string package;
    for (const TestEntry& entry : ThisBuildsTable()) {
      FileEntry& e = scenarioBlock.table[scenarioBlock.entryCount++];
      Assign(e.name, Lit(entry.name.c_str()));
      e.packageOffset = static_cast<int32_t>(package.size());
      e.size = entry.size;
      e.kind = entry.kind;
      package += std::string(static_cast<size_t>(entry.size),
                             static_cast<char>('a' + scenarioBlock.entryCount));
    }
    drive.WriteFile("START/TEMPINST.TRV", package);

    Cells before = BeforeUnpacking();
    std::memcpy(ThePc.screen.cells, before.data(), kTextBufferBytes);
  }

  TempDrive drive;
};

TEST_F(UnpackDisplayTest, FinalScreenShowsTheFullBarTheLastEntriesAndTheMarkers) {
  ProgressDisplay display(BarStepCells(scenarioBlock.barStep));
  Unpack(scenarioBlock, Lit("C:\\DEST"), display);
  ASSERT_EQ(drive.ReadFile("DEST/TRV-INFO.EXE"), std::string(18245, 'g'));

  Cells expected = BeforeUnpacking();
  Put(expected, 43, 8, std::string(25, '\xB0'), 0x40);
  Put(expected, 68, 8, "[", 0x04);
  Put(expected, 69, 8, "100", 0x0C);
  Put(expected, 72, 8, "%]", 0x04);
  Put(expected, kPathCreationMarker.column, kPathCreationMarker.row, "\xFE", 0x0C);
  Put(expected, kUnpackingFilesMarker.column, kUnpackingFilesMarker.row, "\xFE", 0x0C);
  Put(expected, kErasingTempMarker.column, kErasingTempMarker.row, "\xFE", 0x0C);
  Put(expected, kDoneMarker.column, kDoneMarker.row, "\xFE", 0x8C);
  const char* log[] = {"FILE_ID.ANS", "TRV-APP.EXE", "TRV-INFO.EXE", "",
                       "done!  press any key to exit! "};
  for (unsigned k = 0; k < 5; ++k) Put(expected, 47, 14 + k, Pad32(log[k]), 0x0F);
  EXPECT_EQ(CellDifferences(expected.data()), "");

  // The installer clears the screen in what the last marker left.
  EXPECT_EQ(ThePc.screen.attribute, 0x8C);
  EXPECT_FALSE(drive.Exists("START/TEMPINST.TRV"));
}

}  // namespace
