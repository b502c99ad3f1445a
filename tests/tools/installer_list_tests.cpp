// The host installer's --list beside mksfx list: the same values and the same table, line
// for line, since both take them from one listing of the block. No terminal is needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// From the table's heading to the end.
std::vector<std::string> Table(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("     #  kind")) return {lines.begin() + i, lines.end()};
  return {};
}

void ExpectTheSameListing(const std::string& installer) {
  SCOPED_TRACE(installer);
  const ToolRun own = RunTool({installer, "--list"});
  const ToolRun mksfx = RunTool({MKSFX, "list", installer});
  ASSERT_EQ(own.exitCode, 0) << own.standardError;
  ASSERT_EQ(mksfx.exitCode, 0) << mksfx.standardError;
  const std::vector<std::string> ownLines = Lines(own.standardOutput);
  const std::vector<std::string> mksfxLines = Lines(mksfx.standardOutput);
  ASSERT_FALSE(Table(ownLines).empty()) << own.standardOutput;
  EXPECT_EQ(Table(ownLines), Table(mksfxLines));
  // Each of the installer's lines is one of mksfx's, in the same order.
  size_t next = 0;
  for (const std::string& line : ownLines) {
    while (next < mksfxLines.size() && mksfxLines[next] != line) ++next;
    EXPECT_LT(next, mksfxLines.size()) << "mksfx list lacks \"" << line << "\"";
  }
}

TEST(InstallerList, IsMksfxListsValuesAndTable) {
  ExpectTheSameListing(DEMO_INSTALLER);
  // A directory, a word-encoded entry, code page 437 in the releaser.
  TempFolder release;
  std::vector<ReleaseItem> items = MixedRelease();
  WriteRelease(release, items,
               "releaser = \"ÇA VA\"\ndate = \"11-10-97\"\ntime = \"00:58\"\n"
               "viewer = '\\VIEW.EXE'\n");
  const ToolRun build = BuildRelease(release);
  ASSERT_EQ(build.exitCode, 0) << build.standardError;
  ExpectTheSameListing(release.Path("INSTALL.EXE").string());
  EXPECT_THAT(RunTool({release.Path("INSTALL.EXE").string(), "--list"}).standardOutput,
              testing::HasSubstr("  releaser    ÇA VA\n"));
}

}  // namespace
