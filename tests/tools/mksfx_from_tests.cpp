// `mksfx build --from DIR`: a folder becomes an installer that installs the same tree, the
// same every time, with the refusals a folder can run into.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/tools/release_folder.h"
#include "tests/tools/stepped_process.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class MksfxFromTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written out of name order, and in mixed case.
    folder_.Write("REL/viewer.exe", HostProgramBytes(900, 1));
    folder_.Write("REL/File_Id.Diz", "A release from a folder.\r\n");
    folder_.Write("REL/ZDOCS/read.me", "read me\r\n");
    folder_.Write("REL/ADOCS/b.txt", "b\r\n");
    folder_.Write("REL/ADOCS/a.txt", "a\r\n");
    fs::create_directories(folder_.Path("REL/EMPTY"));
    // The newest file decides the release's date and time.
    // 5 March 2024, 14:07 local time.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_isdst = -1;
    newest_ =
        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(mktime(&local)));
    for (const char* f : {"REL/viewer.exe", "REL/File_Id.Diz", "REL/ZDOCS/read.me",
                          "REL/ADOCS/b.txt", "REL/ADOCS/a.txt"})
      fs::last_write_time(folder_.Path(f), newest_ - std::chrono::hours(3));
    fs::last_write_time(folder_.Path("REL/ADOCS/b.txt"), newest_);
  }

  ToolRun BuildFrom(const std::string& output, std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {MKSFX,    "build",
                                     "--from", folder_.Path("REL").string(),
                                     "-o",     folder_.Path(output).string()};
    argv.insert(argv.end(), more.begin(), more.end());
    return RunTool(argv);
  }

  TempFolder folder_;
  fs::file_time_type newest_;
};

TEST_F(MksfxFromTest, FilesInNameOrderThenEachFolderWithItsFiles) {
  ToolRun run = BuildFrom("REL.EXE", {"--releaser", "FOLDER"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  ToolRun list = RunTool({MKSFX, "list", "--json", folder_.Path("REL.EXE").string()});
  ASSERT_EQ(list.exitCode, 0) << list.standardError;
  const std::string& json = list.standardOutput;
  EXPECT_THAT(json, HasSubstr("\"releaser\": \"FOLDER\""));
  EXPECT_THAT(json, HasSubstr("\"date\": \"05-03-24\""));
  EXPECT_THAT(json, HasSubstr("\"time\": \"14:07\""));
  EXPECT_THAT(json, HasSubstr("\"viewer\": \"\\\\VIEWER.EXE\""));  // the only program
  EXPECT_THAT(json, HasSubstr("\"bar_step\": 3,"));                // 25 / 8 entries
  std::vector<std::string> order;
  for (size_t at = json.find("\"name\": \""); at != std::string::npos;
       at = json.find("\"name\": \"", at + 1)) {
    size_t start = at + 9;
    order.push_back(json.substr(start, json.find('"', start) - start));
  }
  EXPECT_THAT(order, testing::ElementsAre("FILE_ID.DIZ", "VIEWER.EXE", "ADOCS", "A.TXT", "B.TXT",
                                          "EMPTY", "ZDOCS", "READ.ME"));

  EXPECT_EQ(RunTool({MKSFX, "verify", folder_.Path("REL.EXE").string()}).exitCode, 0);
  ToolRun extract = RunTool(
      {MKSFX, "extract", folder_.Path("REL.EXE").string(), "-C", folder_.Path("OUT").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;
  EXPECT_EQ(folder_.List("OUT"),
            (std::vector<std::string>{"ADOCS", "EMPTY", "FILE_ID.DIZ", "VIEWER.EXE", "ZDOCS"}));
  EXPECT_EQ(folder_.List("OUT/ADOCS"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(folder_.Read("OUT/ZDOCS/READ.ME"), "read me\r\n");
  EXPECT_EQ(folder_.Read("OUT/VIEWER.EXE"), folder_.Read("REL/viewer.exe"));
}

TEST_F(MksfxFromTest, TheSameFolderGivesTheSameBytes) {
  ASSERT_EQ(BuildFrom("ONE.EXE").exitCode, 0);
  ASSERT_EQ(BuildFrom("TWO.EXE").exitCode, 0);
  EXPECT_EQ(folder_.Read("ONE.EXE"), folder_.Read("TWO.EXE"));
}

TEST_F(MksfxFromTest, TheOptionsSetTheReleaseValues) {
  ToolRun run = BuildFrom("REL.EXE", {"--date", "01-02-99", "--time", "12:34", "--viewer",
                                      "viewer.exe", "--bar-step", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  ToolRun list = RunTool({MKSFX, "list", "--json", folder_.Path("REL.EXE").string()});
  EXPECT_THAT(list.standardOutput, HasSubstr("\"date\": \"01-02-99\""));
  EXPECT_THAT(list.standardOutput, HasSubstr("\"time\": \"12:34\""));
  EXPECT_THAT(list.standardOutput, HasSubstr("\"bar_step\": 1,"));
}

TEST_F(MksfxFromTest, RefusesWhatTheInstallerCannotInstall) {
  struct Refusal {
    const char* what;
    std::function<void(TempFolder&)> arrange;
    const char* message;
    std::vector<std::string> options = {};
  };
  const Refusal refusals[] = {
      {"a folder two levels down", [](TempFolder& f) { f.Write("REL/ADOCS/DEEP/x.txt", "x"); },
       "REL/ADOCS/DEEP is a folder two levels down"},
      {"a name that is no 8.3 name", [](TempFolder& f) { f.Write("REL/toolong-name.txt", "x"); },
       "REL/toolong-name.txt: the name is not an MS-DOS 8.3 name"},
      // A later entry's problem names its file; names that are one name sort by their bytes.
      {"two names that are one name to DOS", [](TempFolder& f) { f.Write("REL/ADOCS/A.TXT", "x"); },
       "REL/ADOCS/a.txt: A.TXT is already installed there"},
      {"the installer's own scratch name", [](TempFolder& f) { f.Write("REL/tempinst.trv", "x"); },
       "REL/tempinst.trv: the installer uses the name TEMPINST.TRV itself"},
      {"more than one program", [](TempFolder& f) { f.Write("REL/setup.bat", "#!x"); },
       "--viewer is needed: "},
      {"a negative bar step",
       [](TempFolder&) {},
       "mksfx build: --bar-step -1 is below 0",
       {"--bar-step", "-1"}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    TempFolder folder;
    folder.Write("REL/viewer.exe", "#!v");
    folder.Write("REL/ADOCS/a.txt", "a");
    r.arrange(folder);

    std::vector<std::string> argv = {MKSFX,    "build",
                                     "--from", folder.Path("REL").string(),
                                     "-o",     folder.Path("REL.EXE").string()};
    argv.insert(argv.end(), r.options.begin(), r.options.end());
    ToolRun run = RunTool(argv);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(r.message));
    EXPECT_FALSE(folder.Exists("REL.EXE"));
  }
}

// Every problem of the folder in one run, one line each: none hides the others.
TEST_F(MksfxFromTest, EveryProblemOfTheFolderIsToldInOneRun) {
  TempFolder folder;
  folder.Write("REL/viewer.exe", "#!v");
  folder.Write("REL/ADOCS/a.txt", "a");
  fs::create_symlink("viewer.exe", folder.Path("REL/link.exe"));
  folder.Write("REL/toolong-name.txt", "x");
  folder.Write("REL/ADOCS/DEEP/x.txt", "x");
  folder.Write("REL/BDOCS/LONGFOLDER/y.txt", "y");
  folder.Write("REL/BDOCS/too.long.txt", "y");

  ToolRun run = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "-o",
                         folder.Path("REL.EXE").string()});

  EXPECT_EQ(run.exitCode, 1);
  const std::string rel = folder.Path("REL").string();
  for (const std::string& line : {
           rel + "/link.exe is a symbolic link; --dereference packs what links point to",
           rel + "/toolong-name.txt: the name is not an MS-DOS 8.3 name",
           rel + "/ADOCS/DEEP is a folder two levels down",
           rel + "/BDOCS/LONGFOLDER: the name is not an MS-DOS 8.3 name",
           rel + "/BDOCS/too.long.txt: the name is not an MS-DOS 8.3 name",
       })
    EXPECT_THAT("\n" + run.standardError, HasSubstr("\nmksfx build: " + line)) << line;
  EXPECT_FALSE(folder.Exists("REL.EXE"));
}

// A folder that leaves no table hides none of the values given with it; nor does a missing
// picture hide the folder. Each value is named by the option it was given as.
TEST_F(MksfxFromTest, TheValuesGivenWithAFaultyFolderAreJudgedToo) {
  TempFolder folder;
  folder.Write("REL/viewer.exe", "#!v");
  folder.Write("REL/toolong-name.txt", "x");
  const std::string rel = folder.Path("REL").string();
  const std::string picture = folder.Path("gone.bin").string();

  ToolRun run = RunTool({MKSFX, "build", "--from", rel, "-o", folder.Path("REL.EXE").string(),
                         "--releaser", "ELEVENCHARS", "--time", std::string(30, '9'), "--bar-step",
                         "-1", "--picture", picture});

  EXPECT_EQ(run.exitCode, 1);
  for (const std::string& line : std::vector<std::string>{
           rel + "/toolong-name.txt: the name is not an MS-DOS 8.3 name",
           "--releaser \"ELEVENCHARS\" has 11 characters; at most 10",
           "--time \"" + std::string(30, '9') + "\" makes the line",
           "--bar-step -1 is below 0",
           "--picture " + picture + ": no such file",
       })
    EXPECT_THAT("\n" + run.standardError, HasSubstr("\nmksfx build: " + line)) << line;
  EXPECT_FALSE(folder.Exists("REL.EXE"));
}

// A folder that builds: the values given with it are still named by their options, not by
// manifest keys, and stand apart from the folder's own problems.
TEST_F(MksfxFromTest, AValueGivenAsAnOptionIsNamedByIt) {
  const std::string picture = folder_.Path("gone.bin").string();
  ToolRun run =
      BuildFrom("REL.EXE", {"--releaser", "ELEVENCHARS", "--date", std::string(30, '1'), "--viewer",
                            "NOPE.EXE", "--bar-step", "40000", "--picture", picture});

  EXPECT_EQ(run.exitCode, 1);
  for (const std::string& line : std::vector<std::string>{
           "--releaser \"ELEVENCHARS\" has 11 characters; at most 10",
           "--date \"" + std::string(30, '1') + "\" makes the line",
           "--viewer \"\\NOPE.EXE\" must be",
           "--bar-step 40000 is too large: at most 3 for 8 entries",
           "--picture " + picture + ": no such file",
       })
    EXPECT_THAT("\n" + run.standardError, HasSubstr("\nmksfx build: " + line)) << line;
  EXPECT_THAT(run.standardError, testing::Not(HasSubstr("bar_step")));
  EXPECT_FALSE(folder_.Exists("REL.EXE"));

  ToolRun text = BuildFrom("REL.EXE", {"--viewer", "File_Id.Diz"});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_THAT(text.standardError,
              HasSubstr("mksfx build: --viewer FILE_ID.DIZ is no program of this machine"));

  ToolRun empty = BuildFrom("REL.EXE", {"--bar-step", "0.5"});
  EXPECT_EQ(empty.exitCode, 0) << empty.standardError;
  EXPECT_THAT(empty.standardError,
              HasSubstr("mksfx build: warning: --bar-step 0.5 gives 0 progress-bar cells"));
}

TEST_F(MksfxFromTest, TheFolderOptionsNeedFrom) {
  ToolRun run = RunTool({MKSFX, "build", "release.toml", "-o", "X.EXE", "--releaser", "ME"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_THAT(run.standardError + run.standardOutput, HasSubstr("--releaser requires --from"));
}

TEST_F(MksfxFromTest, ASymbolicLinkIsRefusedUnlessDereferenceIsGiven) {
  folder_.Write("secret.txt", "not for the release");
  fs::create_symlink(folder_.Path("secret.txt"), folder_.Path("REL/ADOCS/LINKED.TXT"));

  ToolRun refused = BuildFrom("REL.EXE");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.standardError,
              HasSubstr(folder_.Path("REL/ADOCS/LINKED.TXT").string() +
                        " is a symbolic link; --dereference packs what links point to"));
  EXPECT_FALSE(folder_.Exists("REL.EXE"));

  ToolRun followed = BuildFrom("REL.EXE", {"--dereference"});
  ASSERT_EQ(followed.exitCode, 0) << followed.standardError;
  ToolRun list = RunTool({MKSFX, "list", folder_.Path("REL.EXE").string()});
  EXPECT_THAT(list.standardOutput, HasSubstr("LINKED.TXT"));
}

// A file, or the folder holding it, swapped for a link after the folder was read, while the
// package is being written: the link is refused all the same, and no installer is left.
TEST(MksfxFromRaceTest, WhatBecomesALinkDuringTheBuildIsRefused) {
  struct Case {
    const char* swapped;  // below REL
    const char* target;   // outside it, with a file as long as late.txt where it is read
  };
  const Case cases[] = {{"SUB/late.txt", "secret.txt"}, {"SUB", "secrets"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swapped);
    TempFolder folder;
    folder.Write("REL/big.bin", SampleBytes(48 << 20, 5));
    folder.Write("REL/viewer.exe", HostProgramBytes(900, 1));
    folder.Write("REL/SUB/late.txt", "late bytes");
    folder.Write("secret.txt", "secret txt");  // no size changes
    folder.Write("secrets/late.txt", "secret txt");
    // Once the temporary output appears, the folder was read: swap then.
    auto outputMade = [&](pid_t) {
      for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().filename().string().rfind(".REL.EXE.", 0) == 0) return true;
      return false;
    };
    auto swap = [&](pid_t) {
      std::error_code error;
      fs::remove_all(folder.Path("REL") / c.swapped, error);
      fs::create_symlink(folder.Path(c.target), folder.Path("REL") / c.swapped, error);
      return !error;
    };
    auto [run, swapped] = RunToolSteppedTo({MKSFX, "build", "--from", folder.Path("REL").string(),
                                            "-o", folder.Path("REL.EXE").string()},
                                           {}, outputMade, swap);

    ASSERT_TRUE(swapped) << "the build ended before the swap";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr("late.txt: it or a folder above it is a symbolic "
                                             "link now"));
    EXPECT_FALSE(folder.Exists("REL.EXE"));
  }
}

}  // namespace
