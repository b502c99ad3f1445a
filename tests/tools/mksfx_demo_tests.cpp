// Every mksfx command on the demo installer that the build makes: the release the README
// shows, with a word-encoded entry, a directory and a real viewer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tool_runner.h"

namespace {

using testing::HasSubstr;

// The commands read the block and run the host's engine, so a DOS installer works as well.
void EveryCommandWorksOn(const std::string& installer) {
  TempFolder work;
  ToolRun list = RunTool({MKSFX, "list", installer});
  ASSERT_EQ(list.exitCode, 0) << list.standardError;
  EXPECT_THAT(list.standardOutput,
              HasSubstr("HISTORY.DO_ (word-encoded; installs as HISTORY.DOC)"));

  ToolRun verify = RunTool({MKSFX, "verify", installer});
  EXPECT_EQ(verify.exitCode, 0) << verify.standardError;

  ToolRun extract = RunTool({MKSFX, "extract", installer, "-C", work.Path("OUT").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;
  const std::string files = DEMO_FILES;
  EXPECT_EQ(work.Read("OUT/HISTORY.DOC"), TempFolder::ReadFileBytes(files + "/history.doc"));
  EXPECT_EQ(work.Read("OUT/INFO/NOTES.TXT"), TempFolder::ReadFileBytes(files + "/notes/notes.txt"));
  EXPECT_FALSE(work.Exists("OUT/HISTORY.DO_"));

  for (const char* state : {"picture", "prompt", "info", "progress", "done"}) {
    ToolRun preview = RunTool({MKSFX, "preview", installer, "--state", state, "-o",
                               work.Path(std::string(state) + ".png").string()});
    EXPECT_EQ(preview.exitCode, 0) << state << ": " << preview.standardError;
    EXPECT_TRUE(work.Exists(std::string(state) + ".png")) << state;
  }
}

TEST(MksfxDemoTest, EveryCommandWorksOnTheDemoRelease) {
  EveryCommandWorksOn(DEMO_INSTALLER);
}

#ifdef DOS_DEMO_INSTALLER
TEST(MksfxDemoTest, EveryCommandWorksOnTheDosDemoRelease) {
  EveryCommandWorksOn(DOS_DEMO_INSTALLER);
}
#endif

}  // namespace
