// mksfx ended by a signal in the middle of its work: nothing it made stays behind (scratch
// folders, temporary outputs), and a child it runs dies with it. Each signal is sent while
// mksfx and its child are stopped at a known point, so no scheduling decides the outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/release_folder.h"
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
      // Ready to be stopped: the build has its temporary output and reads the large source;
      // the child runs; the child writes the large entry.
      auto ready = [&](pid_t pid, pid_t& child) {
        if (c.stop == Stop::kBuildPacking) {
          bool temporary = false;
          for (const auto& entry : fs::directory_iterator(work.Path()))
            temporary = temporary || entry.path().filename().string().starts_with(".OUT.");
          return temporary && ProcessHasOpen(pid, release_.Path("files/1.bin"));
        }
        child = FirstChildOf(pid);
        return child != 0 &&
               (c.stop == Stop::kChildRunning || ProcessHasOpen(child, out + "/BIG.BIN"));
      };
      std::atomic<bool> sent = false, stop = false;
      std::thread watcher;
      ToolStart start;
      start.environment = {{"TMPDIR", scratch.Path().string()}};
      start.started = [&](pid_t pid) {
        watcher = std::thread([&, pid] {
          pid_t child = 0;
          while (!stop && !ready(pid, child))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          if (stop) return;
          if (child != 0) kill(child, SIGSTOP);
          kill(pid, SIGSTOP);
          sent = kill(pid, signal) == 0;
          kill(pid, SIGCONT);
          if (child != 0) kill(child, SIGCONT);
        });
      };
      std::vector<std::string> argv = {MKSFX};
      for (const std::string& a : c.command) argv.push_back(a == "OUT" ? out : a);
      ToolRun run = RunToolWith(argv, start);
      stop = true;
      watcher.join();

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
  std::atomic<bool> killed = false, stop = false;
  std::atomic<int> childStatus = 0;
  std::thread watcher;
  auto started = [&](pid_t pid) {
    watcher = std::thread([&, pid] {
      pid_t child = 0;
      while (!stop && ((child = FirstChildOf(pid)) == 0 || !ProcessHasOpen(child, big)))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      if (stop) return;
      kill(child, SIGSTOP);
      killed = kill(pid, SIGKILL) == 0;
      siginfo_t info;
      waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // the orphan is ours now
      kill(child, SIGCONT);
      int status = 0;
      if (waitpid(child, &status, 0) == child) childStatus = status;
    });
  };
  RunTool(
      {MKSFX, "extract", release_.Path("INSTALL.EXE").string(), "-C", work.Path("OUT").string()},
      false, started);
  stop = true;
  watcher.join();
  prctl(PR_SET_CHILD_SUBREAPER, 0);

  ASSERT_TRUE(killed) << "mksfx ended before its engine was seen writing";
  EXPECT_TRUE(WIFSIGNALED(childStatus.load()) && WTERMSIG(childStatus.load()) == SIGKILL)
      << "the engine ended with status " << childStatus.load() << ", not killed with mksfx";
}

}  // namespace
