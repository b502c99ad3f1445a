// Entries named after common DOS drivers: a DOS build and verify warn on the standard error
// and still succeed; a host build, whose installer never meets a DOS driver, says nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"

namespace {

using testing::HasSubstr;

std::string DosStub() {
  return (std::filesystem::path(MKSFX).parent_path() / "SFXSTUB.EXE").string();
}

// The lines of text that hold "warning: entry".
std::vector<std::string> EntryWarnings(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find("warning: entry") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A readme and the viewer, then the entries of a case.
ToolRun Build(const TempFolder& folder, const std::string& target,
              const std::vector<ReleaseItem>& more) {
  std::vector<ReleaseItem> items = {
      FileItem("README.TXT", "read me\r\n"),
      FileItem("VIEW.EXE", target == "dos" ? "MZ" + SampleBytes(200, 7) : "#!/bin/sh\n")};
  items.insert(items.end(), more.begin(), more.end());
  WriteRelease(folder, items);
  return RunTool({MKSFX, "build", folder.Path("release.toml").string(), "-o",
                  folder.Path("OUT").string(), "--target", target});
}

TEST(MksfxDriverNamesTest, ADosBuildAndVerifyWarnOfEachAndSucceed) {
  if (!std::filesystem::exists(DosStub())) GTEST_SKIP() << "no DOS build on this machine";
  struct Warned {
    int entry;
    const char* driver;
  };
  struct Case {
    std::vector<ReleaseItem> entries;  // after README.TXT and VIEW.EXE
    std::vector<Warned> warned;
  };
  const std::vector<Case> cases = {
      {{FileItem("EMMXXXX0", "x")}, {{3, "EMMXXXX0"}}},
      // Any extension and any directory reach the driver.
      {{DirectoryItem("CD"), FileItem("mscd001.txt", "x"), FileItem("CONFIG$.SY_", "x")},
       {{4, "MSCD001"}, {5, "CONFIG$"}}},
      {{DirectoryItem("XMSXXXX0")}, {{3, "XMSXXXX0"}}},
      // Names that are near a driver's but not one.
      {{FileItem("EMMXXXX1", "x"), FileItem("XMSXXXX.0", "x"), FileItem("SETVER.EXE", "x")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.back().name);
    TempFolder folder;
    ToolRun build = Build(folder, "dos", c.entries);
    EXPECT_EQ(build.exitCode, 0) << build.standardError;
    ToolRun verify = RunTool({MKSFX, "verify", folder.Path("OUT").string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
    for (const auto& [command, run] : {std::pair{"build", build}, std::pair{"verify", verify}}) {
      const std::vector<std::string> lines = EntryWarnings(run.standardError);
      ASSERT_EQ(lines.size(), c.warned.size()) << command << ": " << run.standardError;
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(std::string("mksfx ") + command + ": ", 0), 0u) << lines[i];
        EXPECT_THAT(lines[i],
                    HasSubstr("warning: entry " + std::to_string(c.warned[i].entry) + " ("));
        EXPECT_THAT(lines[i], HasSubstr(std::string("): ") + c.warned[i].driver +
                                        " is the name of a DOS driver: "));
        EXPECT_THAT(lines[i], HasSubstr("; where it is loaded, the DOS installer stops at this "
                                        "entry with a run-time error"));
      }
    }
  }
  // The build names the entry as the manifest wrote it.
  TempFolder folder;
  EXPECT_THAT(Build(folder, "dos", {FileItem("mscd001.txt", "x")}).standardError,
              HasSubstr("release.toml: warning: entry 3 (\"mscd001.txt\", line 14): MSCD001 is"));
}

// DOS starts a program only under an 8.3 name ending in .EXE or .COM (it loads an MZ program
// by its header whatever the name: the DOSBox scenario com_name runs one): any other output
// name is warned about, and the build still succeeds; verify warns the same of the installer's
// name.
TEST(MksfxDriverNamesTest, ADosOutputNameThatDosCannotStartIsWarnedAbout) {
  if (!std::filesystem::exists(DosStub())) GTEST_SKIP() << "no DOS build on this machine";
  const std::pair<const char*, const char*> cases[] = {
      {"INSTALL.EXE", ""},
      {"install.exe", ""},
      {"INSTALL.COM", ""},
      {"INSTALL", "the name ends in neither .EXE nor .COM"},
      {"INSTALL.BAT", "the name ends in neither .EXE nor .COM"},
      {"INSTALLER.EXE", "the name is not an MS-DOS 8.3 name"},
  };
  for (const auto& [output, problem] : cases) {
    SCOPED_TRACE(output);
    TempFolder folder;
    WriteRelease(folder, {FileItem("VIEW.EXE", "MZ" + SampleBytes(200, 7))});
    const std::string path = folder.Path(output).string();
    ToolRun run = RunTool(
        {MKSFX, "build", folder.Path("release.toml").string(), "-o", path, "--target", "dos"});
    ToolRun verify = RunTool({MKSFX, "verify", path});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
    if (*problem == '\0') {
      EXPECT_THAT(run.standardError, testing::Not(HasSubstr("-o "))) << run.standardError;
      EXPECT_THAT(verify.standardError, testing::Not(HasSubstr("warning"))) << verify.standardError;
    } else {
      EXPECT_THAT(run.standardError,
                  HasSubstr("mksfx build: warning: -o " + path + ": " + problem));
      EXPECT_THAT(verify.standardError,
                  HasSubstr("mksfx verify: " + path + ": warning: " + problem));
    }
  }
}

TEST(MksfxDriverNamesTest, AHostBuildDoesNotWarn) {
  TempFolder folder;
  ToolRun build = Build(folder, "host", {FileItem("EMMXXXX0", "x")});
  EXPECT_EQ(build.exitCode, 0) << build.standardError;
  EXPECT_THAT(EntryWarnings(build.standardError), testing::IsEmpty()) << build.standardError;
  ToolRun verify = RunTool({MKSFX, "verify", folder.Path("OUT").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
  EXPECT_THAT(EntryWarnings(verify.standardError), testing::IsEmpty()) << verify.standardError;
}

}  // namespace
