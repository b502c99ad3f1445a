// What a terminal program must survive, met by the real installer in a pseudo-terminal: a
// file-size limit, a stop and a continue, and standard streams closed at its start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/installer_release.h"
#include "tests/e2e/installer_screen.h"
#include "tests/support/pty_terminal.h"

namespace fs = std::filesystem;

namespace {

// The process's state letter from /proc: 'T' once it has stopped.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

bool PromptShown(const PtyTerminal& term) {
  return TextAt(term, 38, 7, "destination", 15, 0);
}

// The release's installer in its start folder, run through the command in front (empty: as
// it is).
class InstallerSignals : public ::testing::Test {
 protected:
  ::testing::AssertionResult Start(std::vector<std::string> command = {}) {
    if (!release.BuildError().empty()) return ::testing::AssertionFailure() << release.BuildError();
    command.push_back(release.Installer());
    PtyOptions options;
    options.workingDirectory = release.StartDirectory();
    if (!term.Start(command, options)) return ::testing::AssertionFailure() << term.Error();
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult WaitForPrompt() {
    if (term.WaitUntil([&] { return PromptShown(term); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt; the screen reads:\n" << term.ScreenText();
  }
  // Esc at the prompt: the run ends as an abort does.
  void ExpectEscEndsTheRun() {
    term.Press(TerminalKey::kEsc);
    const ExitStatus status = term.WaitForExit();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(term.CookedMode());
    EXPECT_FALSE(fs::exists(release.TempPackage()));
  }

  TestRelease release;
  PtyTerminal term;
};

// A limit far below the scratch package: writing it fails as a full disk does, with the
// report, the scratch package erased and the terminal given back.
TEST_F(InstallerSignals, AFileSizeLimitIsAFailedWrite) {
  ASSERT_TRUE(Start({"/usr/bin/prlimit", "--fsize=512"}));
  const ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 101);
  EXPECT_EQ(term.RowText(1).rfind("Runtime error 101 at ", 0), 0u) << term.ScreenText();
  EXPECT_TRUE(term.CookedMode());
  EXPECT_FALSE(term.AltScreen());
  EXPECT_FALSE(fs::exists(release.TempPackage()));
}

// Stopped at the prompt, the installer gives the terminal back as it found it; continued,
// it takes it again and draws the whole screen, and its keys reach it: Esc ends the run.
TEST_F(InstallerSignals, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitForPrompt());

  kill(term.Pid(), SIGTSTP);
  EXPECT_TRUE(term.WaitUntil([&] { return term.CookedMode() && !term.AltScreen(); }))
      << "the terminal is not given back on the stop";
  EXPECT_TRUE(term.CursorVisible());
  // As a shell does, continued once it has seen the stop.
  EXPECT_TRUE(term.WaitUntil([&] { return ProcessState(term.Pid()) == 'T'; }));
  kill(term.Pid(), SIGCONT);
  EXPECT_TRUE(term.WaitUntil([&] {
    return !term.CookedMode() && term.AltScreen() && PromptShown(term);
  })) << "not taken again and drawn on the continue; the screen reads:\n"
      << term.ScreenText();
  ExpectEscEndsTheRun();
}

// Standard output and error closed when the installer starts: they are opened on /dev/null,
// so no file it opens takes their numbers (a report would land in it), and a run goes on.
TEST_F(InstallerSignals, ClosedStandardStreamsAreReopenedOnDevNull) {
  ASSERT_TRUE(Start({"/bin/sh", "-c", "exec \"$0\" 1>&- 2>&-"}));
  ASSERT_TRUE(WaitForPrompt());
  for (const int fd : {1, 2}) {
    std::error_code error;
    const fs::path target = fs::read_symlink(
        "/proc/" + std::to_string(term.Pid()) + "/fd/" + std::to_string(fd), error);
    EXPECT_EQ(target, "/dev/null") << "stream " << fd << ": " << error.message();
  }
  ExpectEscEndsTheRun();
}

}  // namespace
