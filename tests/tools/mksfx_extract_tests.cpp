// `mksfx extract` against the real installer: both install the same tree; the report on a
// terminal, silence in a pipe, and the refusals and errors that keep files inside DIR.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/install_here.h"
#include "tests/support/private_mounts.h"
#include "tests/support/pty_terminal.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/stepped_process.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Every file and folder below root with its content ("<dir>" for a folder).
std::map<std::string, std::string> TreeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<dir>" : TempFolder::ReadFileBytes(entry.path());
  }
  return tree;
}

class MksfxExtractTest : public MixedReleaseTest {
 protected:
  TempFolder work_;
};

TEST_F(MksfxExtractTest, InstallsTheSameTreeAsTheInstaller) {
  // The installer, run in a terminal in its destination: Enter takes the current folder.
  fs::create_directories(work_.Path("BY-INSTALLER"));
  ASSERT_EQ(InstallHere(Installer(), work_.Path("BY-INSTALLER").string()), "");

  ToolRun extract = RunTool({MKSFX, "extract", Installer(), "-C", work_.Path("BY-MKSFX").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;
  EXPECT_EQ(extract.standardOutput, "");  // no terminal: quiet
  EXPECT_EQ(extract.standardError, "");

  auto installed = TreeOf(work_.Path("BY-INSTALLER"));
  EXPECT_EQ(TreeOf(work_.Path("BY-MKSFX")), installed);
  std::vector<std::string> names;
  for (const auto& [name, content] : installed) names.push_back(name);
  EXPECT_THAT(
      names, testing::ElementsAre("DATA.BIC", "DOCS", "DOCS/NOTES.TXT", "FILE_ID.DIZ", "VIEW.EXE"));
  EXPECT_EQ(installed["DATA.BIC"], MixedRelease()[1].content);
}

TEST_F(MksfxExtractTest, ReportsEachEntryOnATerminal) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start({MKSFX, "extract", Installer(), "-C", work_.Path("OUT").string()}))
      << terminal.Error();
  ExitStatus status = terminal.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(terminal.RowText(1), "FILE_ID.DIZ  (25 bytes)");
  EXPECT_EQ(terminal.RowText(2), "DATA.BI_  (6000 bytes, decoded to DATA.BIC)");
  EXPECT_EQ(terminal.RowText(3), "VIEW.EXE  (700 bytes)");
  EXPECT_EQ(terminal.RowText(4), "DOCS\\  (directory)");
  EXPECT_EQ(terminal.RowText(5), "DOCS\\NOTES.TXT  (400 bytes)");
  EXPECT_EQ(terminal.RowText(6), "5 entries installed in " + work_.Path("OUT").string());
  EXPECT_THAT(terminal.Received(), HasSubstr("] 5/5"));  // the bar, cleared at the end
  // It fills by bytes: the first two entries are 6,025 of the 7,125.
  EXPECT_THAT(terminal.Received(),
              HasSubstr("[" + std::string(25, '#') + std::string(5, '.') + "] 2/5"));
}

TEST_F(MksfxExtractTest, ADamagedInstallerIsRefusedBeforeAnythingIsWritten) {
  const std::string whole = release_.Read("INSTALL.EXE");
  std::string flipped = whole;
  flipped[whole.size() - 10] ^= 0x20;
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() - 500),
       "  the package has 6625 bytes, but the table needs 7125: the installer is truncated\n"},
      {"a changed byte", flipped, "  the package has changed since the build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    release_.Write("BAD.EXE", c.bytes);
    const std::string path = release_.Path("BAD.EXE").string();

    ToolRun run = RunTool({MKSFX, "extract", path, "-C", work_.Path("OUT").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, testing::StartsWith("mksfx extract: " + path +
                                                       " is damaged; nothing was written:\n"));
    EXPECT_THAT(run.standardError, HasSubstr(c.problem));
    EXPECT_THAT(run.standardError, testing::EndsWith("  (--no-verify extracts it all the same)\n"));
    EXPECT_FALSE(work_.Exists("OUT"));
  }
}

TEST_F(MksfxExtractTest, AnEngineErrorIsOneLineAndAFailure) {
  const std::string whole = release_.Read("INSTALL.EXE");
  release_.Write("CUT.EXE", whole.substr(0, whole.size() - 500));

  ToolRun run = RunTool({MKSFX, "extract", "--no-verify", release_.Path("CUT.EXE").string(), "-C",
                         work_.Path("OUT").string()});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError,
              testing::MatchesRegex("mksfx extract: the installer's engine stopped with "
                                    "\"Runtime error 100 at package/separation\\.cpp:[0-9]+\\.\" "
                                    "\\(a read came short: [^)]*\\); what it wrote so far "
                                    "stays in .*\n"));
  EXPECT_TRUE(work_.List("OUT").empty());  // the scratch folder is gone too
}

TEST_F(MksfxExtractTest, AnEmptyPackageInstallsNothingAsTheInstallerWould) {
  TempFolder empty;
  WriteRelease(empty, {FileItem("VIEW.EXE", ""), DirectoryItem("DOCS")});
  // An empty viewer is no program: the build takes it only when told to.
  ASSERT_EQ(RunTool({MKSFX, "build", empty.Path("release.toml").string(), "-o",
                     empty.Path("INSTALL.EXE").string(), "--accept-any-viewer"})
                .exitCode,
            0);

  ToolRun run = RunTool(
      {MKSFX, "extract", empty.Path("INSTALL.EXE").string(), "-C", work_.Path("OUT").string()});

  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_THAT(run.standardError, HasSubstr("has an empty package: the installer ends before its "
                                           "prompt and installs nothing"));
  EXPECT_TRUE(work_.List("OUT").empty());
}

// The engine reads the package where it lies in the installer: a disk with room for the
// release but not for a second copy of it takes the whole release.
TEST(MksfxExtractDiskTest, NeedsRoomForTheReleaseAlone) {
  TempFolder release;
  const std::string big = SampleBytes(300 * 1024, 5);
  WriteRelease(release, {FileItem("BIG.BIN", big), FileItem("VIEW.EXE", HostProgramBytes(700, 2))});
  ASSERT_EQ(BuildRelease(release).exitCode, 0);
  TempFolder work;
  fs::create_directories(work.Path("OUT"));
  PrivateMounts mounts;
  if (!mounts.SmallFileSystem(work.Path("OUT").string(), 512 * 1024))
    GTEST_SKIP() << "no small file system can be mounted here";

  ToolRun run = RunTool(
      {MKSFX, "extract", release.Path("INSTALL.EXE").string(), "-C", work.Path("OUT").string()});

  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(TempFolder::ReadFileBytes(work.Path("OUT/BIG.BIN")), big);
  EXPECT_THAT(work.List("OUT"), testing::UnorderedElementsAre("BIG.BIN", "VIEW.EXE"));
}

TEST_F(MksfxExtractTest, NothingLandsOutsideTheFolder) {
  struct Case {
    const char* what;
    std::function<std::string()> arrange;  // returns the installer to extract
    const char* message;
  };
  const Case cases[] = {
      {"a link under a name the release writes",
       [&] {
         fs::create_directories(work_.Path("OUT/docs"));
         fs::create_symlink(work_.Path("outside.txt"), work_.Path("OUT/docs/notes.txt"));
         return Installer();
       },
       "is a symbolic link, and the release writes NOTES.TXT"},
      {"a table patched to climb out",
       [&] {
         std::string bytes = release_.Read("INSTALL.EXE");
         std::vector<uint8_t> file(bytes.begin(), bytes.end());
         BlockPlace place = FindReleaseBlock(file).value();
         BlockContents block = ReadBlock(file, place);
         block.entries[0].name = "..\\OUTSIDE.TXT";
         WriteBlock(file, place, block);
         // Digests recorded again: the name check is what must refuse it.
         StoreStubImageDigests(std::span<uint8_t>(file.data(), block.stubImageSize), place);
         release_.Write("CLIMB.EXE", std::string(file.begin(), file.end()));
         return release_.Path("CLIMB.EXE").string();
       },
       "entry 1 (\"..\\OUTSIDE.TXT\"): the name is not an MS-DOS 8.3 name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work_.Path("OUT"));
    std::string installer = c.arrange();

    ToolRun run = RunTool({MKSFX, "extract", installer, "-C", work_.Path("OUT").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.message));
    EXPECT_FALSE(work_.Exists("outside.txt"));
    EXPECT_FALSE(work_.Exists("OUTSIDE.TXT"));
  }
}

// A folder the release's directory entry goes into stands already, and someone else could
// change it: another user's (tried only as root, who can give it away), or one anyone may
// write. The engine does not fill it; what it wrote so far stays.
TEST_F(MksfxExtractTest, AFolderAnotherUserCanChangeIsNeverFilled) {
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
  };
  for (const Case& c : {Case{"another user's", 65534, 0755}, Case{"ours, open to all", 0, 0777}}) {
    SCOPED_TRACE(c.what);
    if (c.owner != 0 && geteuid() != 0) continue;  // only root can give a folder away
    fs::remove_all(work_.Path("OUT"));
    const fs::path docs = work_.Path("OUT/docs");
    fs::create_directories(docs);
    ASSERT_EQ(chown(docs.c_str(), c.owner == 0 ? geteuid() : c.owner, -1), 0);
    ASSERT_EQ(chmod(docs.c_str(), c.mode), 0);

    ToolRun run = RunTool({MKSFX, "extract", Installer(), "-C", work_.Path("OUT").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr("(access denied)"));
    EXPECT_TRUE(fs::is_empty(docs));
  }
}

// A link planted in the folder while the engine is busy with a large entry: the engine
// meets it later, when it writes the entry of that name, and must not follow it.
TEST(MksfxExtractRaceTest, ALinkThatAppearsDuringTheRunRedirectsNoWrite) {
  TempFolder release;
  // Letters of a small alphabet: the stream's decoder takes a good tenth of a second over
  // them, where a stored copy of a file many times as large takes a hundredth.
  std::string big = SampleBytes(2 << 20, 4);
  for (char& c : big) c = static_cast<char>('a' + (c & 15));
  WriteRelease(release, {FileItem("BIG.BIN", big), FileItem("LATE.TXT", "late bytes"),
                         FileItem("VIEW.EXE", "#!viewer"), DirectoryItem("SUB"),
                         FileItem("IN.TXT", "inner bytes")});
  ASSERT_EQ(BuildRelease(release, "INSTALL.EXE", "lzma").exitCode, 0);
  struct Case {
    const char* link;       // the name planted in the folder
    const char* target;     // where it points, outside the folder
    bool targetIsFolder;    // a folder the release's directory entry would lead into
    bool hardLink = false;  // a second name of the target rather than a symbolic link
  };
  const Case cases[] = {{"LATE.TXT", "victim.txt", false},
                        {"SUB", "victim-folder", true},
                        {"LATE.TXT", "victim.txt", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.hardLink ? " (a hard link)" : ""));
    TempFolder work;
    if (c.targetIsFolder)
      fs::create_directories(work.Path(c.target));
    else
      work.Write(c.target, "precious");
    fs::create_directories(work.Path("OUT"));
    // Once the engine's scratch folder appears, the links were checked: plant it then.
    bool seen = false;
    auto scratchMade = [&](pid_t) {
      for (const auto& entry : fs::directory_iterator(work.Path("OUT")))
        if (entry.path().filename().string().rfind(".mksfx-", 0) == 0) return seen = true;
      return false;
    };
    std::string found;  // what OUT held when planting failed
    auto plant = [&](pid_t) {
      std::error_code error;
      if (c.hardLink)
        fs::create_hard_link(work.Path(c.target), work.Path("OUT") / c.link, error);
      else
        fs::create_symlink(work.Path(c.target), work.Path("OUT") / c.link, error);
      if (error) {
        found = error.message() + "; OUT holds";
        for (const std::string& name : work.List("OUT")) found += " " + name;
      }
      return !error;
    };
    auto [run, planted] = RunToolSteppedTo(
        {MKSFX, "extract", release.Path("INSTALL.EXE").string(), "-C", work.Path("OUT").string()},
        {}, scratchMade, plant);

    ASSERT_TRUE(planted) << (seen ? "the engine wrote " + std::string(c.link) +
                                        " before its scratch folder was seen: " + found
                                  : "mksfx ended before its scratch folder was seen: " +
                                        run.standardError);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr("the installer's engine stopped with"));
    if (c.targetIsFolder)
      EXPECT_TRUE(work.List(c.target).empty());
    else
      EXPECT_EQ(work.Read(c.target), "precious");
    if (c.hardLink)
      EXPECT_EQ(fs::hard_link_count(work.Path(c.target)), 2u);  // left as it was found
    else
      EXPECT_TRUE(fs::is_symlink(work.Path("OUT") / c.link));
  }
}

// The installer's path given a different file once extract has opened it, before it verifies
// it: what is installed is the installer that was verified, not the one now under its name.
TEST(MksfxExtractRaceTest, AnInstallerReplacedDuringTheCheckIsNotTheOneUnpacked) {
  TempFolder checked, other, work;
  const std::string big = SampleBytes(48 << 20, 5);
  WriteRelease(checked, {FileItem("BIG.BIN", big), FileItem("VIEW.EXE", "#!viewer")});
  WriteRelease(other,
               {FileItem("BIG.BIN", SampleBytes(48 << 20, 6)), FileItem("VIEW.EXE", "#!viewer")});
  ASSERT_EQ(BuildRelease(checked).exitCode, 0);
  ASSERT_EQ(BuildRelease(other).exitCode, 0);
  const std::string installer = checked.Path("INSTALL.EXE").string();

  // The swap is made while mksfx is stopped, so no scheduling can let the check finish first.
  auto [run, swapped] = RunToolSteppedTo(
      {MKSFX, "extract", installer, "-C", work.Path("OUT").string()}, {},
      [&](pid_t pid) { return ProcessHasOpen(pid, installer); },
      [&](pid_t) {
        std::error_code error;
        fs::rename(other.Path("INSTALL.EXE"), installer, error);
        return !error;
      });

  ASSERT_TRUE(swapped) << "mksfx ended before it was seen with the installer open";
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_TRUE(work.Read("OUT/BIG.BIN") == big) << "the replacement was unpacked";
}

// The installer lies in DIR under a name the release writes, in another case: extract
// refuses before it writes anything, and the installer stays whole.
TEST(MksfxExtractIntoItsInputTest, AnInstallerUnderANameTheReleaseWritesIsRefused) {
  const struct {
    const char* entry;
    const char* installer;  // its name in DIR
  } cases[] = {{"SETUP.EXE", "setup.exe"}, {"SETUP.EX_", "Setup.exc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TempFolder release, work;
    WriteRelease(release, {FileItem(c.entry, SampleBytes(5000, 8)), FileItem("VIEW.EXE", "#!v")});
    ASSERT_EQ(BuildRelease(release).exitCode, 0);
    const std::string bytes = release.Read("INSTALL.EXE");
    work.Write(c.installer, bytes);

    ToolRun run =
        RunTool({MKSFX, "extract", work.Path(c.installer).string(), "-C", work.Path().string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(std::string(c.installer) + " is the installer"));
    EXPECT_THAT(run.standardError, HasSubstr("so nothing was written"));
    EXPECT_EQ(work.List(), std::vector<std::string>{c.installer});
    EXPECT_TRUE(work.Read(c.installer) == bytes) << "the installer changed";
  }
}

// The installer moved into DIR under the name of a later entry (or of what a word-encoded
// entry installs as) while the engine writes an earlier one: the engine's open or erase of
// that name is refused before the installer loses a byte. The engine is stopped for the move,
// so no scheduling decides it.
TEST(MksfxExtractIntoItsInputTest, AnInstallerMovedUnderAnEntrysNameIsNotWritten) {
  const struct {
    const char* entry;
    const char* movedAs;
  } cases[] = {{"SETUP.EXE", "setup.exe"}, {"SETUP.EX_", "setup.exc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TempFolder release, work;
    WriteRelease(release, {FileItem("BIG.BIN", SampleBytes(48 << 20, 9)),
                           FileItem(c.entry, "setup bytes"), FileItem("VIEW.EXE", "#!v")});
    ASSERT_EQ(BuildRelease(release).exitCode, 0);
    const std::string bytes = release.Read("INSTALL.EXE");
    fs::create_directories(work.Path("OUT"));
    const std::string big = work.Path("OUT/BIG.BIN").string();
    const std::string moved = "OUT/" + std::string(c.movedAs);
    // The engine (mksfx's child) has BIG.BIN open.
    auto writingBig = [&](pid_t pid) {
      const pid_t child = FirstChildOf(pid);
      return child != 0 && ProcessHasOpen(child, big);
    };
    auto [run, done] = RunToolSteppedTo(
        {MKSFX, "extract", release.Path("INSTALL.EXE").string(), "-C", work.Path("OUT").string()},
        {}, writingBig, [&](pid_t) {
          std::error_code error;
          fs::rename(release.Path("INSTALL.EXE"), work.Path(moved), error);
          return !error;
        });

    ASSERT_TRUE(done) << "mksfx ended before its engine was seen writing BIG.BIN";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr("the installer's engine stopped with"));
    EXPECT_THAT(run.standardError, HasSubstr("(access denied)"));
    EXPECT_TRUE(work.Exists(moved) && work.Read(moved) == bytes) << "the installer changed";
  }
}

}  // namespace
