// The installer sequence on the test backend, where a test can reach what a terminal hides:
// the destination text the prompt edits again after a failed creation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "installer/release_block.h"
#include "installer/sequence.h"
#include "installer/sequence_screens.h"
#include "platform/key_codes.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

ReleaseBlock release;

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
  ActiveRelease = &release;

  // Round one: a name two levels below anything, which cannot be made. Round two: the
  // expanded text is back in the field; look at it, then leave with Esc.
  int waits = 0;
  TestSetIdleHook([&] {
    ++waits;
    if (waits == 1) {
      TestPushText("NOPE\\NEW");
      TestPushKey(kKeyEnter);
    } else if (waits == 2) {
      // This runs in the child: say what the field holds on its standard output.
      std::printf("length %d cursor %d,%d\n", DestinationPath.length, ThePc.screen.cursorColumn,
                  ThePc.screen.cursorRow);
      std::fflush(stdout);
      TestPushKey(kKeyEsc);
    }
  });
  ChildResult result = RunInChild([] { RunInstallerSequence(); });
  ASSERT_EQ(result.exitCode, 0) << result.standardOutput;

  int length = 0, column = 0, row = 0;
  ASSERT_EQ(
      std::sscanf(result.standardOutput.c_str(), "length %d cursor %d,%d", &length, &column, &row),
      3)
      << result.standardOutput;
  EXPECT_EQ(length, kLongestDestinationText);
  // A longer text would wrap the editor's column arithmetic and put the cursor on the art.
  EXPECT_FALSE(row == 8 && column < 37) << "cursor at " << column << "," << row;
}

}  // namespace
