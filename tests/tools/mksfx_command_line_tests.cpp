// The real mksfx's command-line habits: --version, unknown commands and options named, usage
// errors apart from failures, and every path it reads refused clearly when it is no file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

TEST(MksfxCommandLine, VersionIsTheProjectsVersion) {
  for (const char* flag : {"--version", "-V"}) {
    ToolRun run = RunTool({MKSFX, flag});
    EXPECT_EQ(run.exitCode, 0) << flag;
    EXPECT_EQ(run.standardOutput, std::string("mksfx ") + SFX_VERSION + "\n") << flag;
  }
}

TEST(MksfxCommandLine, MistakesInTheCommandLineAreNamedUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "mksfx: give a command: build, list, verify, extract, preview, picture"},
      {{"frobnicate"}, "mksfx: \"frobnicate\" is no command"},
      {{"--bogus"}, "unknown option or argument: --bogus"},
      {{"picture", "paint"}, "mksfx picture: \"paint\" is no command; the commands are check"},
      // An unknown option is named before a missing required one.
      {{"build", "--bogus"}, "mksfx build: unknown option or argument: --bogus"},
      {{"list", "--bogus"}, "mksfx list: unknown option or argument: --bogus"},
      {{"build", "m.toml"}, "mksfx build: --output is required"},
      {{"build"}, "mksfx build: a MANIFEST (or --from DIR) and -o OUTPUT are required"},
      {{"build", "--target", "cpm", "m.toml", "-o", "X"},
       "--target: 'cpm' is not a target (one of host, dos)"},
      {{"list", "a", "b"}, "unknown option or argument: b"},
  };
  for (const Case& c : cases) {
    ToolRun run = RunMksfx(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(run.exitCode, kUsage);
    EXPECT_THAT(run.standardError, HasSubstr(c.message));
    EXPECT_THAT(run.standardError, HasSubstr("--help"));
    EXPECT_EQ(run.standardOutput, "");
  }
}

// preview and record call the typed destination by one name, and both take record's first
// one too: a folder two levels deep reaches the installer, which asks again under each name.
TEST(MksfxCommandLine, BothCommandsTakeTheDestinationUnderEitherName) {
  TempFolder folder;
  const std::vector<std::string> commands[] = {
      {"preview", DEMO_INSTALLER, "--state", "info", "-o", folder.Path("X.BIN").string()},
      {"record", DEMO_INSTALLER, "-o", folder.Path("X.GIF").string()},
  };
  for (const std::vector<std::string>& command : commands) {
    for (const char* name : {"--destination", "--dest"}) {
      std::vector<std::string> args = command;
      args.insert(args.end(), {name, "C:\\GAMES\\ACME"});
      SCOPED_TRACE(testing::PrintToString(args));
      ToolRun run = RunMksfx(args);
      EXPECT_EQ(run.exitCode, kFailure);
      EXPECT_THAT(run.standardError, HasSubstr("asks for the destination again"));
    }
  }
  EXPECT_THAT(folder.List(), testing::IsEmpty());
  // The help lists the one name.
  for (const char* command : {"preview", "record"}) {
    const std::string help = RunTool({MKSFX, command, "--help"}).standardOutput;
    EXPECT_THAT(help, HasSubstr("  --destination ")) << command;
    EXPECT_THAT(help, Not(HasSubstr("--dest "))) << command;
  }
}

TEST(MksfxCommandLine, HelpNamesTheExitCodes) {
  ToolRun run = RunTool({MKSFX, "--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_THAT(run.standardOutput, HasSubstr("Exit codes: 0 done; 1 the command failed"));
  EXPECT_THAT(run.standardOutput, HasSubstr("2 a mistake in the command line"));
}

// Each command with the path it reads at FILE; the other paths are good ones.
class MksfxPathsTest : public MixedReleaseTest {
 protected:
  void SetUp() override {
    MixedReleaseTest::SetUp();
    if (HasFatalFailure()) return;
    bad_.Write("EMPTY", "");
    bad_.Write("folder/x", "x");
    bad_.Write("LOCKED", "bytes");
    chmod(bad_.Path("LOCKED").c_str(), 0);
    // Root reads any file: the locked case then runs mksfx as nobody, who needs the way in.
    chmod(bad_.Path().c_str(), 0755);
    chmod(release_.Path().c_str(), 0755);
    chmod(out_.Path().c_str(), 0777);
  }

  std::vector<std::vector<std::string>> Commands() const {
    const std::string out = out_.Path("OUT").string();
    const std::string manifest = release_.Path("release.toml").string();
    return {
        {"list", "FILE"},
        {"verify", "FILE"},
        {"extract", "FILE", "-C", out},
        {"preview", "FILE", "-o", out + ".png"},
        {"preview", Installer(), "-o", out + ".png", "--font", "FILE"},
        {"preview", DEFAULT_PICTURE, "-o", out + ".png", "--stub", "FILE"},
        {"picture", "check", "FILE"},
        {"picture", "convert", "FILE", "-o", out},
        {"build", "FILE", "-o", out},
        {"build", manifest, "-o", out, "--stub", "FILE"},
        {"build", "--from", release_.Path("files").string(), "--viewer", "1.BIN", "--picture",
         "FILE", "-o", out},
        {"record", "FILE", "-o", out},
        {"record", Installer(), "-o", out, "--font", "FILE"},
    };
  }

  TempFolder bad_;
  TempFolder out_;
};

// Root reads any file, so the locked case runs mksfx as nobody, who may not reach a checkout
// in a private folder (as /root is): nobody runs a copy of mksfx, its stubs and the default
// picture, in a folder of its own.
class NobodysTools {
 public:
  NobodysTools() {
    namespace fs = std::filesystem;
    chmod(folder_.Path().c_str(), 0755);
    const fs::path bin = fs::path(MKSFX).parent_path();
    for (const char* name : {"mksfx", "sfx-stub", "SFXSTUB.EXE"})
      if (fs::exists(bin / name)) fs::copy_file(bin / name, folder_.Path(name));
    fs::copy_file(DEFAULT_PICTURE, folder_.Path("default_picture.bin"));
  }
  // argv with the build's mksfx and default picture swapped for the copies.
  std::vector<std::string> Swapped(std::vector<std::string> argv) const {
    for (std::string& a : argv) {
      if (a == MKSFX) a = folder_.Path("mksfx").string();
      if (a == DEFAULT_PICTURE) a = folder_.Path("default_picture.bin").string();
    }
    return argv;
  }
  // Why nobody cannot run the copy either (its temporary folder is private too), or "".
  std::string Unreachable() const {
    ToolRun run = RunToolAsNobody({folder_.Path("mksfx").string(), "--version"});
    if (run.exitCode == 0) return "";
    return "nobody cannot run mksfx from " + folder_.Path().string() + " (exit code " +
           std::to_string(run.exitCode) + "): its temporary folder is private";
  }

 private:
  TempFolder folder_;
};

TEST_F(MksfxPathsTest, EveryCommandRefusesWhatIsNoReadableFile) {
  std::optional<NobodysTools> nobodys;
  if (geteuid() == 0) {
    nobodys.emplace();
    const std::string why = nobodys->Unreachable();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  struct Path {
    std::string path;
    std::string reason;
  };
  const std::vector<Path> paths = {
      {bad_.Path("folder").string(), "is a folder, not a"},
      {"/dev/null", "/dev/null is a character device, not a file"},
      {bad_.Path("MISSING").string(), "MISSING: no such file"},
      {bad_.Path("EMPTY").string(), "EMPTY is empty"},
      {bad_.Path("LOCKED").string(),
       "cannot read " + bad_.Path("LOCKED").string() + ": Permission denied"},
  };
  for (const std::vector<std::string>& command : Commands()) {
    for (const Path& p : paths) {
      std::vector<std::string> argv = {MKSFX};
      for (const std::string& a : command) argv.push_back(a == "FILE" ? p.path : a);
      SCOPED_TRACE(testing::PrintToString(argv));
      const bool locked = p.path.ends_with("LOCKED");
      ToolRun run = locked && nobodys ? RunToolAsNobody(nobodys->Swapped(argv)) : RunTool(argv);
      EXPECT_EQ(run.exitCode, kFailure);
      EXPECT_THAT(run.standardError, StartsWith("mksfx " + command[0]));
      EXPECT_THAT(run.standardError, HasSubstr(p.reason));
      EXPECT_THAT(run.standardError, Not(HasSubstr("terminate")));
      EXPECT_EQ(out_.List(), std::vector<std::string>{}) << "nothing is written";
    }
  }
}

// A huge input (sparse: 3 GiB that take no disk) is refused by its size on the open file,
// before a byte is read: mksfx runs with less address space than the file would take.
TEST_F(MksfxPathsTest, EveryInputIsRefusedByItsSizeBeforeItIsRead) {
  constexpr off_t kHuge = off_t{3} << 30;
  const std::string out = out_.Path("OUT").string();
  struct Case {
    std::string name;  // of the huge file
    std::vector<std::string> command;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"HUGE.BIN", {"picture", "check", "FILE"}, "a screen image has exactly 4000"},
      {"HUGE.ANS", {"picture", "check", "FILE"}, "ANSI art has at most"},
      {"HUGE.ANS", {"picture", "convert", "FILE", "-o", out}, "ANSI art has at most"},
      {"HUGE.TOML", {"build", "FILE", "-o", out}, "a manifest has at most"},
      {"HUGE.PSF",
       {"preview", Installer(), "-o", out + ".png", "--font", "FILE"},
       "a console font has at most"},
      {"HUGE.KEYS",
       {"record", Installer(), "-o", out, "--keys", "@FILE"},
       "a key script has at most"},
  };
  for (const Case& c : cases) {
    const std::string huge = bad_.Path(c.name).string();
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kHuge), 0);
    close(fd);
    std::vector<std::string> argv = {MKSFX};
    for (const std::string& a : c.command)
      argv.push_back(a == "FILE" ? huge : a == "@FILE" ? "@" + huge : a);
    SCOPED_TRACE(testing::PrintToString(argv));
    ToolStart start;
    start.addressSpace = size_t{1} << 30;
    ToolRun run = RunToolWith(argv, start);
    EXPECT_EQ(run.exitCode, kFailure);
    EXPECT_THAT(run.standardError, HasSubstr(huge + " has " + std::to_string(kHuge) + " bytes; "));
    EXPECT_THAT(run.standardError, HasSubstr(c.reason));
    EXPECT_EQ(out_.List(), std::vector<std::string>{}) << "nothing is written";
  }
}

// Started with standard streams closed, the commands that run the installer's code still do
// their work: nothing they open takes a stream's number, so no report or screen goes astray.
TEST_F(MksfxPathsTest, ClosedStandardStreamsChangeNothing) {
  const std::vector<std::vector<int>> closings = {{1}, {0, 1}, {2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    const std::string out = out_.Path("OUT").string();
    const struct {
      std::vector<std::string> command;
      std::string written;  // relative to out_
    } cases[] = {
        {{"extract", Installer(), "-C", out}, "OUT/VIEW.EXE"},
        {{"record", Installer(), "-o", out + ".gif"}, "OUT.gif"},
        {{"preview", Installer(), "--state", "done", "-o", out + ".png"}, "OUT.png"},
    };
    for (const auto& c : cases) {
      std::vector<std::string> argv = {MKSFX};
      argv.insert(argv.end(), c.command.begin(), c.command.end());
      SCOPED_TRACE(testing::PrintToString(closed) + " closed: " + testing::PrintToString(argv));
      ToolStart start;
      start.closedStreams = closed;
      ToolRun run = RunToolWith(argv, start);
      EXPECT_EQ(run.exitCode, 0) << run.standardError;
      EXPECT_TRUE(out_.Exists(c.written));
    }
    std::filesystem::remove_all(out_.Path("OUT"));
  }
}

TEST_F(MksfxPathsTest, BuildFromAFolderGivenAsTheManifestHintsAtFrom) {
  const std::string folder = release_.Path("files").string();
  ToolRun run = RunTool({MKSFX, "build", folder, "-o", out_.Path("X").string()});
  EXPECT_EQ(run.exitCode, kFailure);
  EXPECT_THAT(run.standardError, HasSubstr("is a folder, not a manifest"));
  EXPECT_THAT(run.standardError, HasSubstr("--from " + folder));
}

TEST_F(MksfxPathsTest, OutputsThatNameAFolderAreRefused) {
  const std::string manifest = release_.Path("release.toml").string();
  struct Case {
    std::string output;
    std::string message;
  };
  const std::vector<Case> cases = {
      {out_.Path().string(), "-o " + out_.Path().string() + " is a folder; -o names the file"},
      {out_.Path("new/").string(), "names a folder"},
      {out_.Path("missing/X").string(),
       "the folder " + out_.Path("missing").string() + " does not exist"},
      // Not /dev/null: a file renamed over it by a root test run would replace the device.
      {out_.Path("PIPE").string(), "PIPE is a pipe; it would not be replaced"},
  };
  ASSERT_EQ(mkfifo(out_.Path("PIPE").c_str(), 0600), 0);
  for (const Case& c : cases) {
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"build", manifest, "-o", c.output},
             {"picture", "convert", DEFAULT_PICTURE, "-o", c.output},
             {"preview", Installer(), "-o", c.output},
             {"record", Installer(), "-o", c.output}}) {
      std::vector<std::string> argv = {MKSFX};
      argv.insert(argv.end(), command.begin(), command.end());
      SCOPED_TRACE(testing::PrintToString(argv));
      ToolRun run = RunTool(argv);
      EXPECT_EQ(run.exitCode, kFailure);
      EXPECT_THAT(run.standardError, HasSubstr(c.message));
    }
  }
  struct stat about {};
  ASSERT_EQ(stat(out_.Path("PIPE").c_str(), &about), 0);
  EXPECT_TRUE(S_ISFIFO(about.st_mode)) << "the pipe is still a pipe";
}

// No command writes over one of its inputs, whatever link leads there: each refuses before
// it writes anything and leaves the input as it was (build is tested on its own).
TEST_F(MksfxPathsTest, NoCommandReplacesItsInput) {
  out_.Write("ART.ANS", "\x1b[1;31mART");
  out_.Write("PICTURE.BIN", TempFolder::ReadFileBytes(DEFAULT_PICTURE));
  out_.Write("INSTALL.EXE", TempFolder::ReadFileBytes(Installer()));
  out_.Write("KEYS", "1s Break");
  std::filesystem::create_symlink(out_.Path("INSTALL.EXE"), out_.Path("LINK.EXE"));
  std::filesystem::create_hard_link(out_.Path("INSTALL.EXE"), out_.Path("HARD.EXE"));
  const std::string installer = out_.Path("INSTALL.EXE").string();
  const std::string other = out_.Path("OTHER").string();
  struct Case {
    std::vector<std::string> command;
    std::string input;  // in out_, as it must stay
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"preview", installer, "-o", installer}, "INSTALL.EXE", "-o " + installer + " is the input"},
      {{"preview", installer, "-o", out_.Path("LINK.EXE").string()},
       "INSTALL.EXE",
       "is " + installer + ", the input;"},
      {{"preview", out_.Path("PICTURE.BIN").string(), "-o", out_.Path("PICTURE.BIN").string()},
       "PICTURE.BIN",
       "is the input"},
      {{"record", installer, "-o", installer}, "INSTALL.EXE", "is the installer"},
      {{"record", installer, "-o", out_.Path("HARD.EXE").string()},
       "INSTALL.EXE",
       "is " + installer + ", the installer;"},
      {{"record", installer, "-o", other, "--cast", installer},
       "INSTALL.EXE",
       "--cast " + installer + " is the installer"},
      {{"record", installer, "-o", other, "--keys", "@" + out_.Path("KEYS").string(), "--cast",
        out_.Path("KEYS").string()},
       "KEYS",
       "is the key script"},
      {{"picture", "convert", out_.Path("ART.ANS").string(), "-o", out_.Path("ART.ANS").string()},
       "ART.ANS",
       "is the ANSI art"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {MKSFX};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    SCOPED_TRACE(testing::PrintToString(argv));
    const std::string before = out_.Read(c.input);
    ToolRun run = RunTool(argv);
    EXPECT_EQ(run.exitCode, kFailure);
    EXPECT_THAT(run.standardError, HasSubstr(c.message));
    EXPECT_THAT(run.standardError, HasSubstr("so nothing was written"));
    EXPECT_TRUE(out_.Read(c.input) == before) << c.input << " changed";
    EXPECT_FALSE(out_.Exists("OTHER"));
  }
}

TEST(MksfxNames, ANameThatIsNoDosNameIsShownWhole) {
  TempFolder folder;
  folder.Write("rel/café.txt", "x");
  folder.Write("dev/AUX", "x");
  ToolRun run = RunTool(
      {MKSFX, "build", "--from", folder.Path("rel").string(), "-o", folder.Path("X").string()});
  EXPECT_EQ(run.exitCode, kFailure);
  EXPECT_THAT(run.standardError, HasSubstr("café.txt: the name is not an MS-DOS 8.3 name: it "
                                           "holds the character 'é' (U+00E9)\n"));
  run = RunTool(
      {MKSFX, "build", "--from", folder.Path("dev").string(), "-o", folder.Path("X").string()});
  EXPECT_EQ(run.exitCode, kFailure);
  EXPECT_THAT(run.standardError, HasSubstr("the name is the MS-DOS device name AUX: a file of "
                                           "that name would reach the device"));
  EXPECT_THAT(run.standardError, Not(HasSubstr("writes only such names")));
}

}  // namespace
