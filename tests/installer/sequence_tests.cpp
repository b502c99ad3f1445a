// The installer sequence on the test backend, where a test can look at the screen while the
// prompt edits the destination again after a failed creation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "installer/sequence.h"
#include "installer/sequence_screens.h"
#include "platform/key_codes.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "release/release_block.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

ReleaseBlock release;

// The destination field starts at column 37 of row 8; cells are counted row by row from it.
constexpr unsigned kFieldStart = (8 - 1) * 80 + (37 - 1);
constexpr unsigned kShownCells = kLongestDestinationText + 10;

// A current directory so deep that its expansion cannot be shown whole in the field again.
TEST(InstallerSequence, ALongExpandedDestinationIsCutSoTheFieldStaysOnItsRow) {
  TestMachineReset();
  TempDrive drive;
  std::string deep;
  for (int i = 0; i < 12; ++i)
    deep += std::string(i ? "/" : "") + "directory_level_" + char('a' + i);
  drive.MakeDirectory(deep);
  drive.WriteFile(deep + "/TEMPINST.TRV", "");  // the abort erases it
  ASSERT_EQ(chdir(drive.HostPath(deep).c_str()), 0);
  release = MakeTestRelease(0, ThisBuildsTable());

  // Round one: a name two levels below anything, which cannot be made. Round two: the
  // expanded text is back in the field; look at it, then leave with Esc.
  int waits = 0;
  TestSetIdleHook([&] {
    ++waits;
    if (waits == 1) {
      TestPushText("NOPE\\NEW");
      TestPushKey(kKeyEnter);
    } else if (waits == 2) {
      // This runs in the child: say what the field shows on its standard output, the text
      // from the field's start on (it runs on past the field's end and row).
      std::string shown;
      for (unsigned i = 0; i < kShownCells; ++i)
        shown += char(ThePc.screen.cells[(kFieldStart + i) * 2]);
      std::printf("cursor %d,%d %s\n", ThePc.screen.cursorColumn, ThePc.screen.cursorRow,
                  shown.c_str());
      std::fflush(stdout);
      TestPushKey(kKeyEsc);
    }
  });
  ChildResult result = RunInChild([] { RunInstallerSequence(release); });
  ASSERT_EQ(result.exitCode, 0) << result.standardOutput;

  int column = 0, row = 0, textAt = 0;
  ASSERT_EQ(std::sscanf(result.standardOutput.c_str(), "cursor %d,%d %n", &column, &row, &textAt),
            2)
      << result.standardOutput;
  const std::string shown = result.standardOutput.substr(textAt, kShownCells);
  // The expansion, as DOS names it, is longer than the field may show again; it shows cut.
  std::string expanded = "C:";
  for (char c : "/" + deep + "/NOPE/NEW") expanded += c == '/' ? '\\' : char(std::toupper(c));
  ASSERT_GT(expanded.size(), size_t{kLongestDestinationText});
  EXPECT_EQ(shown.substr(0, kLongestDestinationText), expanded.substr(0, kLongestDestinationText));
  EXPECT_NE(shown.substr(0, kLongestDestinationText + 1),
            expanded.substr(0, kLongestDestinationText + 1));
  // A longer text would wrap the editor's column arithmetic and put the cursor on the art.
  EXPECT_FALSE(row == 8 && column < 37) << "cursor at " << column << "," << row;
}

// The key that ends the installation is read after unpacking has finished, the temporary
// package gone and the log asking for it; an extended key is taken whole.
TEST(InstallerSequence, WaitsForAKeyOnlyOnceUnpackingHasFinished) {
  TestMachineReset();
  TempDrive drive;
  const std::vector<TestEntry> table = {{"A.TXT", 5}};
  drive.WriteFile("TEMPINST.TRV", PackageBytes(table));
  release = MakeTestRelease(0, table);

  TestPushText("DEST");
  TestPushKey(kKeyEnter);
  TestPushKey('x');  // for the release information
  const std::string asking = "done!  press any key to exit!";
  TestSetIdleHook([&] {
    std::string lastLogLine;
    for (uint8_t column = 47; column < 47 + asking.size(); ++column)
      lastLogLine += char(CellAt(ThePc.screen, column, 18)[0]);
    if (lastLogLine != asking) return;
    std::printf("package %s\n", drive.Exists("TEMPINST.TRV") ? "kept" : "gone");
    std::fflush(stdout);
    TestPushExtendedKey(59);  // F1: 0, then its second code
    TestSetIdleHook(nullptr);
  });
  ChildResult result = RunInChild([] { RunInstallerSequence(release); });

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "package gone\n");
  EXPECT_EQ(drive.ReadFile("DEST/A.TXT"), PackageBytes(table));
  EXPECT_FALSE(KeyWaiting(result.finalMachine.keyboard));  // both codes were taken
}

}  // namespace
