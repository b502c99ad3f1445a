// Installers built by mksfx, and the bare stub, run in a pseudo-terminal: the startup lines
// on the screen, the exit code, the run-time error report and the files left on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/release_fixture.h"
#include "tests/tools/tool_runner.h"

namespace {

const std::string kFirstLine = "separated installation package archive from executable...";
const std::string kSecondLine = "file allocation index read...";

struct Colour {
  uint8_t red, green, blue;
};
constexpr Colour kGreen = {0, 170, 0};
constexpr Colour kLightGreen = {85, 255, 85};

// 'B' where a row shows light green, 'n' where green, '?' elsewhere.
std::string Highlights(const PtyTerminal& screen, int row, size_t length) {
  std::string marks;
  for (size_t i = 0; i < length; ++i) {
    Rgb cell = screen.Cell(static_cast<int>(i + 1), row).foreground;
    auto is = [&](Colour c) {
      return cell.red == c.red && cell.green == c.green && cell.blue == c.blue;
    };
    marks.push_back(is(kLightGreen) ? 'B' : is(kGreen) ? 'n' : '?');
  }
  return marks;
}

// What the program wrote up to the end of the first `until`; by default up to its leaving
// the alternate screen at the end, so the replay shows the screen it last drew.
std::string ShownUntil(const std::string& received, const std::string& until = "") {
  size_t end = received.rfind("\x1b[?1049l");
  if (!until.empty()) {
    size_t at = received.find(until);
    end = at == std::string::npos ? received.size() : at + until.size();
  }
  return received.substr(0, end);
}

class InstallerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<TestEntry> table = ThisBuildsTable();
    std::string manifest =
        "releaser = \"TESTER\"\ndate = \"11-10-97\"\ntime = \"00:58\"\n"
        "viewer = '\\TRV-INFO.EXE'\n";
    for (int i = 0; i < 6; ++i) {
      std::string bytes(static_cast<size_t>(table[i].size), '\0');
      for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 7 + i * 31) % 251);
      if (i == 5) bytes.replace(0, 2, "#!");  // the viewer: a script, as a host installer needs
      std::string source = "files/" + std::to_string(i) + ".bin";
      release_.Write(source, bytes);
      package_ += bytes;
      manifest += "\n[[entry]]\nname = \"" + table[i].name + "\"\nsource = \"" + source + "\"\n";
    }
    release_.Write("release.toml", manifest);
    // Stored, so that the separated package is the files' bytes.
    ToolRun build = RunTool({MKSFX, "build", release_.Path("release.toml").string(), "-o",
                             release_.Path("INSTALL.EXE").string(), "--compression", "none"});
    ASSERT_EQ(build.exitCode, 0) << build.standardError;
    installer_ = release_.Path("INSTALL.EXE").string();
  }

  // The same release compressed.
  std::string CompressedInstaller() {
    ToolRun build = RunTool({MKSFX, "build", release_.Path("release.toml").string(), "-o",
                             release_.Path("LZMA.EXE").string()});
    EXPECT_EQ(build.exitCode, 0) << build.standardError;
    return release_.Path("LZMA.EXE").string();
  }

  // Runs the program in a terminal of its own, in the run folder, until it ends.
  ExitStatus Run(const std::string& program, PtyTerminal& terminal) {
    PtyOptions options;
    options.captureOutput = true;
    options.workingDirectory = run_.Path().string();
    EXPECT_TRUE(terminal.Start({program}, options)) << terminal.Error();
    return terminal.WaitForExit();
  }

  TempFolder release_;
  TempFolder run_;
  std::string package_;
  std::string installer_;
};

TEST_F(InstallerRunTest, SeparatesThePackageAndReportsBothPhases) {
  PtyTerminal terminal;
  PtyOptions options;
  options.workingDirectory = run_.Path().string();
  ASSERT_TRUE(terminal.Start({installer_}, options)) << terminal.Error();

  // The lines stay on the screen while the installer fades it out for its picture.
  ASSERT_TRUE(terminal.WaitForText(kSecondLine)) << terminal.ScreenText();
  EXPECT_EQ(terminal.RowText(1), "");
  EXPECT_EQ(terminal.RowText(2), kFirstLine);
  EXPECT_EQ(terminal.RowText(3), kSecondLine);
  // Their colours as first drawn, before the fade dims them.
  PtyTerminal screen;
  screen.Replay(ShownUntil(terminal.Received(), "ead..."));
  EXPECT_EQ(Highlights(screen, 2, kFirstLine.size()),
            "BnnnnnnnnnBnnnnnnnnnnnnBnnnnnnnBnnnnnnnBnnnnBnnnnnnnnnnnn");
  EXPECT_EQ(Highlights(screen, 3, kSecondLine.size()), "BnnnnBnnnnnnnnnnBnnnnnBnnnnnn");

  // The first line stands for a finished copy: the temporary package holds exactly the
  // appended bytes (the installer goes on to its prompt; the terminal's end stops it).
  EXPECT_EQ(run_.Read("TEMPINST.TRV"), package_);
}

TEST_F(InstallerRunTest, TheBareStubEndsQuietlyAfterTheFirstLine) {
  PtyTerminal terminal;
  ExitStatus status = Run(SFX_STUB, terminal);

  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(terminal.StandardOutput(), "");
  EXPECT_TRUE(run_.Exists("TEMPINST.TRV"));
  EXPECT_EQ(run_.Read("TEMPINST.TRV"), "");
  PtyTerminal screen;
  screen.Replay(ShownUntil(terminal.Received()));
  EXPECT_EQ(screen.RowText(2), kFirstLine);
  EXPECT_EQ(screen.RowText(3), "");
}

// A package cut short or with one bit flipped (its length right, so only its CRC tells) ends
// the run before the destination prompt, as a short read, stored or compressed.
TEST_F(InstallerRunTest, ATruncatedOrDamagedInstallerEndsWithAShortRead) {
  const std::string whole = TempFolder::ReadFileBytes(installer_);
  const std::string packed = TempFolder::ReadFileBytes(CompressedInstaller());
  ASSERT_LT(packed.size() + 20000, whole.size());  // the stream is there
  const auto flip = [](std::string bytes, size_t fromEnd) {
    bytes[bytes.size() - fromEnd] = static_cast<char>(bytes[bytes.size() - fromEnd] ^ 0x10);
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"cut", whole.substr(0, whole.size() - 1000)},
               {"flipped", flip(whole, 1000)},
               {"compressed, cut", packed.substr(0, packed.size() - 100)},
               {"compressed, flipped", flip(packed, 100)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    release_.Write("CUT.EXE", c.bytes);
    std::filesystem::permissions(release_.Path("CUT.EXE"), std::filesystem::perms::owner_all);

    PtyTerminal terminal;
    ExitStatus status = Run(release_.Path("CUT.EXE").string(), terminal);

    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 100);
    EXPECT_THAT(terminal.StandardOutput(),
                testing::MatchesRegex("Runtime error 100 at package/separation\\.cpp:[0-9]+\\.\n"));
    EXPECT_FALSE(std::filesystem::exists(run_.Path("TEMPINST.TRV")));  // erased before the report
    PtyTerminal screen;
    screen.Replay(ShownUntil(terminal.Received()));
    EXPECT_EQ(screen.RowText(2), kFirstLine);
    EXPECT_EQ(screen.RowText(3), "");  // "file allocation index read..." never appears
  }
}

// It fails before it makes its scratch package, so a file of that name that was there is
// not the installer's to erase.
TEST_F(InstallerRunTest, AnInstallerCutInsideTheStubImageEndsWithAShortRead) {
  const std::string whole = TempFolder::ReadFileBytes(SFX_STUB);
  release_.Write("HALF.EXE", whole.substr(0, whole.size() - 10));
  std::filesystem::permissions(release_.Path("HALF.EXE"), std::filesystem::perms::owner_all);
  run_.Write("TEMPINST.TRV", "not the installer's");

  PtyTerminal terminal;
  ExitStatus status = Run(release_.Path("HALF.EXE").string(), terminal);

  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 100);
  EXPECT_THAT(terminal.StandardOutput(), testing::StartsWith("Runtime error 100 at "));
  EXPECT_EQ(run_.Read("TEMPINST.TRV"), "not the installer's");
}

}  // namespace
