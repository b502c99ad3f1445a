// mksfx ended by a signal in the middle of its work: nothing it made stays behind (scratch
// folders, temporary outputs), and a child it runs dies with it. Each signal is sent while
// mksfx and its child are stopped at a known point, so no scheduling decides the outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/stepped_process.h"
#include "tests/tools/tool_runner.h"

namespace {

namespace fs = std::filesystem;

// A release with a large first entry, so that the work lasts while the test looks.
class MksfxSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRelease(release_, {FileItem("BIG.BIN", SampleBytes(48 << 20, 11)),
                            FileItem("VIEW.EXE", "#!/bin/sh\n")});
    ASSERT_EQ(BuildRelease(release_).exitCode, 0);
  }
  TempFolder release_;
};

// Each command stopped at work, sent each signal, continued: it ends by that signal, and
// the folders it worked in hold only what was there before (and what extract installed).
TEST_F(MksfxSignalTest, WhatACommandMadeGoesWhenASignalEndsIt) {
  enum class Stop { kBuildPacking, kChildRunning, kChildWritingBig };
  struct Case {
    std::vector<std::string> command;  // OUT stands for the output in a fresh folder
    Stop stop;
  };
  const std::string installer = release_.Path("INSTALL.EXE").string();
  const std::vector<Case> cases = {
      {{"build", release_.Path("release.toml").string(), "-o", "OUT", "--compression", "none"},
       Stop::kBuildPacking},
      {{"extract", installer, "-C", "OUT"}, Stop::kChildWritingBig},
      {{"record", installer, "-o", "OUT"}, Stop::kChildRunning},
      {{"preview", installer, "--state", "done", "-o", "OUT"}, Stop::kChildRunning},
  };
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(strsignal(signal) + std::string(": ") + c.command[0]);
      TempFolder work, scratch;
      const std::string out = work.Path("OUT").string();
      // Ready for the signal: the build has its temporary output and reads the large source;
      // the child runs; the child writes the large entry.
      auto ready = [&](pid_t pid) {
        if (c.stop == Stop::kBuildPacking) {
          bool temporary = false;
          for (const auto& entry : fs::directory_iterator(work.Path()))
            temporary = temporary || entry.path().filename().string().starts_with(".OUT.");
          return temporary && ProcessHasOpen(pid, release_.Path("files/1.bin"));
        }
        const pid_t child = FirstChildOf(pid);
        return child != 0 &&
               (c.stop == Stop::kChildRunning || ProcessHasOpen(child, out + "/BIG.BIN"));
      };
      ToolStart start;
      start.environment = {{"TMPDIR", scratch.Path().string()}};
      std::vector<std::string> argv = {MKSFX};
      for (const std::string& a : c.command) argv.push_back(a == "OUT" ? out : a);
      auto [run, sent] =
          RunToolSteppedTo(argv, start, ready, [&](pid_t pid) { return kill(pid, signal) == 0; });

      ASSERT_TRUE(sent) << "mksfx ended before it was seen at work";
      EXPECT_EQ(run.exitCode, -1) << "ended by the signal; " << run.standardError;
      EXPECT_EQ(scratch.List(), std::vector<std::string>{}) << "a scratch folder stayed";
      std::vector<std::string> left = work.List();
      if (c.command[0] == "extract") {
        EXPECT_EQ(left, std::vector<std::string>{"OUT"});
        left = work.List("OUT");
        std::erase(left, "BIG.BIN");  // what extract wrote so far stays, as after an error
      }
      EXPECT_EQ(left, std::vector<std::string>{}) << "left: " << testing::PrintToString(left);
    }
  }
}

// mksfx killed outright, with no chance to clean up, while its engine writes: the engine is
// killed with it rather than writing on. The test takes the orphan as its own to see how it
// ended.
TEST_F(MksfxSignalTest, TheEngineDiesWithMksfx) {
  TempFolder work;
  const std::string big = work.Path("OUT/BIG.BIN").string();
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  pid_t child = 0;
  auto writing = [&](pid_t pid) {
    child = FirstChildOf(pid);
    return child != 0 && ProcessHasOpen(child, big);
  };
  auto killMksfx = [&](pid_t pid) {
    if (kill(pid, SIGKILL) != 0) return false;
    siginfo_t info;
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // the orphan is ours now
    return true;
  };
  auto [run, killed] = RunToolSteppedTo(
      {MKSFX, "extract", release_.Path("INSTALL.EXE").string(), "-C", work.Path("OUT").string()},
      {}, writing, killMksfx);
  int childStatus = 0;
  if (killed) waitpid(child, &childStatus, 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);

  ASSERT_TRUE(killed) << "mksfx ended before its engine was seen writing";
  EXPECT_TRUE(WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGKILL)
      << "the engine ended with status " << childStatus << ", not killed with mksfx";
}

}  // namespace
