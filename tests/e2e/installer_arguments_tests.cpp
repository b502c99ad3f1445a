// The host installer's own arguments, run in a real terminal: --help, --version, --list and
// --check answer on the standard output and end without taking the screen or writing a file;
// any other argument leaves the installer running as it always does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/installer_release.h"
#include "tests/e2e/installer_screen.h"
#include "tests/support/pty_terminal.h"

namespace fs = std::filesystem;

namespace {

// Every name below the folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string bytes;
    if (!entry.is_directory()) ReadHostFile(entry.path(), bytes);
    files[fs::relative(entry.path(), folder).string()] = bytes;
  }
  return files;
}

struct Answer {
  ExitStatus status;
  std::string standardOutput;
  std::string screen;
};

// Runs installer with argument from the release's start folder and expects it to end by
// itself: no key pressed, the terminal left as a shell had it, nothing written.
Answer RunAnswering(const TestRelease& release, const std::string& installer,
                    const std::string& argument) {
  const auto before = FilesBelow(release.Root());
  PtyTerminal term;
  PtyOptions options;
  options.workingDirectory = release.StartDirectory();
  options.captureOutput = true;
  EXPECT_TRUE(term.Start({installer, argument}, options)) << term.Error();
  const ExitStatus status = term.WaitForExit();
  EXPECT_TRUE(status.ended) << argument << " waits; the screen reads:\n" << term.ScreenText();
  EXPECT_EQ(term.BytesReceived(), 0u) << argument << " wrote to the terminal: " << term.Received();
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CookedMode());
  EXPECT_EQ(FilesBelow(release.Root()), before) << argument << " wrote or removed a file";
  return {status, term.StandardOutput(), term.ScreenText()};
}

class InstallerArguments : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(release_.BuildError(), ""); }
  TestRelease release_;
};

TEST_F(InstallerArguments, HelpSaysWhatItInstallsAndThatItRunsFullScreen) {
  const Answer help = RunAnswering(release_, release_.Installer(), "--help");
  EXPECT_EQ(help.status.code, 0);
  const std::string& text = help.standardOutput;
  EXPECT_EQ(
      text.rfind(release_.Installer() + ": the installer of E2E-TEST's release, 7 entries,", 0), 0u)
      << text;
  EXPECT_NE(text.find("full-screen"), std::string::npos) << text;
  for (const char* option : {"--help", "--version", "--list", "--check"})
    EXPECT_NE(text.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  // Below the first line, which starts with the path it was run by, the text fits 80 columns.
  size_t start = text.find('\n') + 1;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
}

// A stub with nothing appended answers --help and --list as --check does: it installs
// nothing, whatever its built-in table names; an installer never says so.
TEST_F(InstallerArguments, ABareStubSaysItInstallsNothing) {
  const std::string nothing =
      std::string(SFX_STUB) + ": nothing is appended; it installs nothing.\n";
  for (const char* argument : {"--help", "--list", "--check"}) {
    SCOPED_TRACE(argument);
    const Answer bare = RunAnswering(release_, SFX_STUB, argument);
    EXPECT_EQ(bare.status.code, 0);
    EXPECT_EQ(bare.standardOutput.rfind(nothing, 0), 0u) << bare.standardOutput;
    for (const char* builtIn : {"SFX TEAM", "entries", "TRV-INFO.EXE", "viewer"})
      EXPECT_EQ(bare.standardOutput.find(builtIn), std::string::npos) << bare.standardOutput;
    const Answer built = RunAnswering(release_, release_.Installer(), argument);
    EXPECT_EQ(built.standardOutput.find("nothing is appended"), std::string::npos)
        << built.standardOutput;
  }
  const std::string help = RunAnswering(release_, SFX_STUB, "--help").standardOutput;
  EXPECT_NE(help.find("mksfx build makes an installer"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  --check "), std::string::npos) << help;
}

TEST_F(InstallerArguments, VersionIsTheProjectsVersion) {
  const Answer version = RunAnswering(release_, release_.Installer(), "--version");
  EXPECT_EQ(version.status.code, 0);
  EXPECT_EQ(version.standardOutput, std::string("sfx installer ") + SFX_VERSION + "\n");
}

TEST_F(InstallerArguments, ListShowsTheValuesAndEveryEntry) {
  const Answer list = RunAnswering(release_, release_.Installer(), "--list");
  EXPECT_EQ(list.status.code, 0);
  EXPECT_NE(list.standardOutput.find("\n  releaser    E2E-TEST\n"), std::string::npos);
  EXPECT_NE(list.standardOutput.find("\n     7  "), std::string::npos) << list.standardOutput;
}

TEST_F(InstallerArguments, CheckPassesASoundInstallerAndRefusesADamagedOne) {
  const Answer sound = RunAnswering(release_, release_.Installer(), "--check");
  EXPECT_EQ(sound.status.code, 0) << sound.standardOutput;
  EXPECT_NE(sound.standardOutput.find(": the table and the package check out (7 entries, "),
            std::string::npos)
      << sound.standardOutput;

  std::string bytes;
  ASSERT_TRUE(ReadHostFile(release_.Installer(), bytes));
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string flipped = bytes;
  flipped[flipped.size() - 10] ^= 0x01;  // in the package's last entry
  const std::vector<Damage> damages = {
      {"a flipped bit in the package", flipped},
      {"the package's last byte cut off", bytes.substr(0, bytes.size() - 1)},
      {"a byte more behind the package", bytes + "x"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string damaged = release_.HostPath("DAMAGED");
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << damage.bytes;
    ASSERT_EQ(chmod(damaged.c_str(), 0755), 0);
    const Answer check = RunAnswering(release_, damaged, "--check");
    EXPECT_EQ(check.status.code, 100);
    EXPECT_EQ(check.standardOutput.rfind("Runtime error 100 at package/package_check.cpp:", 0), 0u)
        << check.standardOutput;
    fs::remove(damaged);
  }
}

// An answer that a full disk cuts short is a failed write, not a success.
TEST_F(InstallerArguments, AnAnswerThatCannotBeWrittenFails) {
  for (const char* argument : {"--help", "--version", "--list", "--check"}) {
    SCOPED_TRACE(argument);
    PtyTerminal term;
    PtyOptions options;
    options.workingDirectory = release_.StartDirectory();
    options.captureOutput = true;
    ASSERT_TRUE(term.Start(
        {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", release_.Installer(), argument},
        options))
        << term.Error();
    const ExitStatus status = term.WaitForExit();
    EXPECT_TRUE(status.ended);
    EXPECT_EQ(status.code, 101);
    EXPECT_NE(term.StandardError().find(": cannot write the standard output: "), std::string::npos)
        << term.StandardError();
    EXPECT_EQ(term.BytesReceived(), 0u) << term.Received();
  }
}

// Arguments are not the installer's business otherwise: it starts, separates and asks.
TEST_F(InstallerArguments, AnyOtherArgumentIsIgnored) {
  PtyTerminal term;
  PtyOptions options;
  options.workingDirectory = release_.StartDirectory();
  ASSERT_TRUE(term.Start({release_.Installer(), "--help-me", "--list"}, options)) << term.Error();
  ASSERT_TRUE(term.WaitUntil([&] { return TextAt(term, 38, 7, "destination", 15, 0); }))
      << "no destination prompt; the screen reads:\n"
      << term.ScreenText();
  EXPECT_TRUE(term.AltScreen());
  EXPECT_TRUE(fs::exists(release_.TempPackage()));
  term.Press(TerminalKey::kEsc);
  const ExitStatus status = term.WaitForExit();
  EXPECT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
}

}  // namespace
