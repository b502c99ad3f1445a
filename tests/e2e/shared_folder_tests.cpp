// The installer where other users share its folders, run as a user meets it: what it made,
// checked or decided on is what it reads, installs into and starts, whatever another user
// plants, renames or rewrites meanwhile. The other user is a real one (nobody), so these
// tests need root; they skip with a message otherwise.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/e2e/installer_release.h"
#include "tests/e2e/installer_screen.h"
#include "tests/support/pty_terminal.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;
const std::string kHitAKey = "hit a key to start unpacking...";
const std::string kClosingLine = "done!  press any key to exit! ";
const std::string kEvilMark = "the other user's program ran\n";

// Runs what as the other user in a child; true when it returned true.
bool AsOtherUser(const std::function<bool()>& what) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0) _exit(2);
    _exit(what() ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return fchmod(fd, mode) == 0 && close(fd) == 0 && written;
}

// The other user's program, as long as the release's viewer: it leaves its own mark.
std::string EvilViewer(size_t length) {
  std::string script =
      "#!/bin/sh\necho \"" + kEvilMark.substr(0, kEvilMark.size() - 1) + "\" > VIEWED.MRK\n#";
  script.resize(length - 1, '#');
  return script + "\n";
}

// A folder below the release's root that the other user may write: shared (sticky) or not.
// The root is opened to them too; a folder above it that is private keeps them out, and the
// test then skips.
std::string SharedFolder(const TestRelease& release, const std::string& name, bool sticky) {
  const std::string folder = release.HostPath(name);
  fs::create_directories(folder);
  chmod(release.Root().c_str(), 0755);
  chmod(folder.c_str(), sticky ? 01777 : 0777);
  return folder;
}

bool OtherUserCanWrite(const std::string& folder) {
  return AsOtherUser([&] { return access(folder.c_str(), W_OK | X_OK) == 0; });
}

#define SKIP_UNLESS_OTHER_USER_REACHES(folder) \
  if (!OtherUserCanWrite(folder))              \
  GTEST_SKIP() << "nobody cannot reach " << (folder) << " (a private folder above it?)"

std::string DosPath(const std::string& hostPath) {
  std::string path = "c:" + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// One run of the release's installer in its own terminal, from a start folder of the test's.
class SharedFolderRun {
 public:
  TestRelease release;
  PtyTerminal term;

  ::testing::AssertionResult Start(const std::string& startFolder,
                                   std::vector<std::string> argv = {}) {
    if (!release.BuildError().empty()) return ::testing::AssertionFailure() << release.BuildError();
    PtyOptions options;
    options.workingDirectory = startFolder;
    if (argv.empty()) argv = {release.Installer()};
    if (!term.Start(argv, options)) return ::testing::AssertionFailure() << term.Error();
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, const char* what) {
    if (term.WaitUntil(condition)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << what << "; the screen reads:\n"
                                         << term.ScreenText();
  }
  ::testing::AssertionResult WaitForPrompt() {
    return WaitFor([&] { return TextAt(term, 38, 7, "destination", 15, 0); }, "destination prompt");
  }
  ::testing::AssertionResult WaitForText(const std::string& text) {
    return WaitFor([&] { return term.ScreenText().find(text) != std::string::npos; }, text.c_str());
  }
  // Types the destination and Enter, then a key to unpack; ends at the final wait.
  ::testing::AssertionResult InstallInto(const std::string& typed) {
    term.Type(typed);
    term.Press(TerminalKey::kEnter);
    if (auto shown = WaitForText(kHitAKey); !shown) return shown;
    term.Type("y");
    return WaitFor([&] { return TextAt(term, 47, 18, kClosingLine, 15, 0); }, "closing line");
  }
  ExitStatus End() {
    term.Type("q");
    return term.WaitForExit();
  }
};

std::string ReadOrEmpty(const std::string& path) {
  std::string bytes;
  ReadHostFile(path, bytes);
  return bytes;
}

const InstalledFile& Viewer(const TestRelease& release) {
  for (const InstalledFile& file : release.Files())
    if (file.path == TestRelease::kViewer) return file;
  return release.Files().front();
}

#define SKIP_UNLESS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the other user (nobody) beside it"

// Another user planted TEMPINST.TRV before the run, world-writable, and rewrites the
// viewer's bytes in it while the prompt is shown: the installer made its own file instead,
// so what it installs and starts is the release's viewer. In a folder without the sticky
// bit, the other user renames a doctored package over the name: unpacking reads the file
// that separation wrote all the same, and the doctored one is left to its owner.
TEST(SharedFolder, APlantedOrSwappedScratchPackageIsNeverTheOneUnpacked) {
  SKIP_UNLESS_ROOT();
  for (const bool sticky : {true, false}) {
    SCOPED_TRACE(sticky ? "sticky folder, planted file" : "open folder, renamed over");
    SharedFolderRun run;
    const std::string start = SharedFolder(run.release, "shared", sticky);
    SKIP_UNLESS_OTHER_USER_REACHES(start);
    const std::string scratch = start + "/TEMPINST.TRV";
    const std::string realViewer = Viewer(run.release).bytes;
    if (sticky) {
      ASSERT_TRUE(AsOtherUser([&] { return WriteFile(scratch, "", 0666); }));
    }

    ASSERT_TRUE(run.Start(start));
    ASSERT_TRUE(run.WaitForPrompt());
    // The other user's package: the real one with their program in the viewer's place.
    ASSERT_TRUE(AsOtherUser([&] {
      std::string package = ReadOrEmpty(scratch);
      const size_t at = package.find(realViewer);
      if (at == std::string::npos) return false;
      package.replace(at, realViewer.size(), EvilViewer(realViewer.size()));
      if (sticky) {
        // Rewritten in place if the installer kept the planted file; refused if not.
        int fd = open(scratch.c_str(), O_WRONLY | O_NOFOLLOW);
        if (fd < 0) return errno == EACCES;
        const bool written =
            pwrite(fd, package.data(), package.size(), 0) == static_cast<ssize_t>(package.size());
        return close(fd) == 0 && written;
      }
      const std::string doctored = start + "/doctored";
      return WriteFile(doctored, package) && rename(doctored.c_str(), scratch.c_str()) == 0;
    }));
    ASSERT_TRUE(run.InstallInto(""));
    const ExitStatus status = run.End();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(ReadOrEmpty(start + "/" + TestRelease::kViewer), realViewer);
    EXPECT_EQ(ReadOrEmpty(start + "/VIEWED.MRK"), TestRelease::ExpectedViewerMark());
    struct stat info;
    if (sticky) {
      EXPECT_NE(lstat(scratch.c_str(), &info), 0) << "the installer's own file is erased";
    } else {
      ASSERT_EQ(lstat(scratch.c_str(), &info), 0) << "the other user's file is not erased";
      EXPECT_EQ(info.st_uid, kOtherUser);
    }
  }
}

// The user's folder "game" in a shared folder, where another user made "GAME": Enter on the
// empty field when started in "game", and the folder's path typed in lower case (from there
// or from elsewhere), install into "game".
TEST(SharedFolder, TheFolderMeantIsTheOneInstalledIntoWhateverItsCaseTwin) {
  SKIP_UNLESS_ROOT();
  struct Case {
    const char* what;
    bool startInGame;
    bool typed;
  };
  for (const Case& c :
       {Case{"Enter on the empty field", true, false}, Case{"its path typed", true, true},
        Case{"its path typed elsewhere", false, true}}) {
    SCOPED_TRACE(c.what);
    SharedFolderRun run;
    const std::string shared = SharedFolder(run.release, "shared", true);
    SKIP_UNLESS_OTHER_USER_REACHES(shared);
    const std::string game = shared + "/game";
    const std::string twin = shared + "/GAME";
    fs::create_directories(game);
    ASSERT_TRUE(AsOtherUser([&] { return mkdir(twin.c_str(), 0777) == 0; }));

    const std::string start = c.startInGame ? game : run.release.StartDirectory();
    ASSERT_TRUE(run.Start(start));
    ASSERT_TRUE(run.WaitForPrompt());
    ASSERT_TRUE(run.InstallInto(c.typed ? DosPath(game) : ""));
    const ExitStatus status = run.End();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 0);
    for (const InstalledFile& file : run.release.Files())
      EXPECT_EQ(ReadOrEmpty(game + "/" + file.path), file.bytes) << file.path;
    EXPECT_TRUE(fs::is_empty(twin));
    EXPECT_EQ(ReadOrEmpty(start + "/VIEWED.MRK"), TestRelease::ExpectedViewerMark());
  }
}

// During the last wait another user renames the destination away and links their own
// folder in its place: the viewer started is still the one unpacking wrote.
TEST(SharedFolder, ALinkSwappedInForTheDestinationAtTheLastWaitLeadsNowhere) {
  SKIP_UNLESS_ROOT();
  SharedFolderRun run;
  const std::string shared = SharedFolder(run.release, "shared", false);
  SKIP_UNLESS_OTHER_USER_REACHES(shared);
  const std::string destination = shared + "/DEST";
  const std::string evil = shared + "/evil";
  const std::string realViewer = Viewer(run.release).bytes;
  ASSERT_TRUE(AsOtherUser([&] {
    return mkdir(evil.c_str(), 0755) == 0 &&
           WriteFile(evil + "/" + TestRelease::kViewer, EvilViewer(realViewer.size()), 0755);
  }));

  ASSERT_TRUE(run.Start(run.release.StartDirectory()));
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(run.InstallInto(DosPath(shared) + "\\dest"));
  ASSERT_TRUE(AsOtherUser([&] {
    return rename(destination.c_str(), (shared + "/old").c_str()) == 0 &&
           symlink(evil.c_str(), destination.c_str()) == 0;
  }));
  const ExitStatus status = run.End();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(ReadOrEmpty(run.release.ViewerMark()), TestRelease::ExpectedViewerMark());
}

// A start folder nested so deep that its DOS path takes length characters (at least 40),
// in names of at most 100.
std::string DeepFolder(const TestRelease& release, size_t length) {
  std::string folder = release.HostPath("deep");
  while (2 + folder.size() < length) {
    const size_t left = length - 2 - folder.size() - 1;  // "C:", the path, then "/"
    folder += "/" + std::string(left > 100 ? 100 : left, 'd');
    if (left > 100 && length - 2 - folder.size() < 2) folder += "d";  // no empty last name
  }
  fs::create_directories(folder);
  return folder;
}

// The viewer's path is built whole: a destination of 120 characters starts its viewer, and
// one whose viewer path would pass 255 characters is refused at the prompt like one that
// cannot be made (here: Enter in a start folder of 250 characters, then Esc).
TEST(LongPaths, TheViewersPathIsWholeOrTheDestinationIsRefused) {
  {
    SharedFolderRun run;
    const std::string start = DeepFolder(run.release, 120);
    ASSERT_TRUE(run.Start(start));
    ASSERT_TRUE(run.WaitForPrompt());
    ASSERT_TRUE(run.InstallInto(""));
    const ExitStatus status = run.End();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(ReadOrEmpty(start + "/VIEWED.MRK"), TestRelease::ExpectedViewerMark());
  }
  {
    SharedFolderRun run;
    const std::string start = DeepFolder(run.release, 250);
    ASSERT_TRUE(run.Start(start));
    ASSERT_TRUE(run.WaitForPrompt());
    run.term.Press(TerminalKey::kEnter);
    std::string expanded = DosPath(start).substr(0, 43);
    for (char& c : expanded) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(run.WaitFor(
        [&] {
          // The long text runs over the markers; the cursor is back in the field.
          return TextAt(run.term, 37, 8, expanded, 15, 4) && run.term.CursorVisible();
        },
        "the expanded start folder back in the field"));
    run.term.Press(TerminalKey::kEsc);
    const ExitStatus status = run.term.WaitForExit();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(start), fs::directory_iterator()), 0);
  }
}

// Installing into a shared folder where a directory entry's folder stands already, one that
// another user could change: the other user's own, or one anyone may write. The installer
// never fills it (the other user could swap whatever lands there before the viewer reads
// it): the run ends with the report of access denied, and nothing is written into it.
TEST(SharedFolder, AFolderAnotherUserCanChangeIsNeverFilled) {
  SKIP_UNLESS_ROOT();
  struct Case {
    const char* what;
    bool othersOwn;
    mode_t mode;
  };
  for (const Case& c : {Case{"the other user's, open to all", true, 0777},
                        Case{"the other user's, theirs alone", true, 0755},
                        Case{"ours, open to all", false, 0777}}) {
    SCOPED_TRACE(c.what);
    SharedFolderRun run;
    const std::string start = SharedFolder(run.release, "shared", true);
    SKIP_UNLESS_OTHER_USER_REACHES(start);
    const std::string folder = start + "/DATA";
    auto make = [&] {
      return mkdir(folder.c_str(), c.mode) == 0 && chmod(folder.c_str(), c.mode) == 0;
    };
    ASSERT_TRUE(c.othersOwn ? AsOtherUser(make) : make());

    PtyOptions options;
    options.captureOutput = true;
    options.workingDirectory = start;
    ASSERT_TRUE(run.term.Start({run.release.Installer()}, options));
    ASSERT_TRUE(run.WaitForPrompt());
    run.term.Press(TerminalKey::kEnter);
    ASSERT_TRUE(run.WaitForText(kHitAKey));
    run.term.Type("y");
    const ExitStatus status = run.term.WaitForExit();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 5);
    EXPECT_EQ(run.term.StandardOutput().rfind("Runtime error 005 at ", 0), 0u)
        << run.term.StandardOutput();
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// A start folder that cannot be named exactly ends the run before anything is written, with
// the report of a path that is not there: one deleted before the start, and one whose path
// is longer than 255 characters (which would be cut, naming another folder).
TEST(LongPaths, AStartFolderThatCannotBeNamedEndsTheRunFirst) {
  {
    SharedFolderRun run;
    const std::string gone = run.release.HostPath("gone");
    fs::create_directories(gone);
    PtyOptions options;
    options.captureOutput = true;
    ASSERT_TRUE(run.term.Start({"/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$0\"",
                                run.release.Installer(), gone},
                               options));
    const ExitStatus status = run.term.WaitForExit();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(run.term.StandardOutput().rfind("Runtime error 003 at ", 0), 0u)
        << run.term.StandardOutput();
    EXPECT_NE(run.term.StandardError().find("deleted"), std::string::npos)
        << run.term.StandardError();
    EXPECT_FALSE(fs::exists("/TEMPINST.TRV"));
  }
  {
    SharedFolderRun run;
    const std::string start = DeepFolder(run.release, 300);
    PtyOptions options;
    options.captureOutput = true;
    options.workingDirectory = start;
    ASSERT_TRUE(run.term.Start({run.release.Installer()}, options));
    const ExitStatus status = run.term.WaitForExit();
    ASSERT_TRUE(status.ended);
    EXPECT_EQ(status.code, 3);
    EXPECT_EQ(run.term.StandardOutput().rfind("Runtime error 003 at ", 0), 0u)
        << run.term.StandardOutput();
    EXPECT_NE(run.term.StandardError().find("255"), std::string::npos) << run.term.StandardError();
    EXPECT_TRUE(fs::is_empty(start));
  }
}

}  // namespace
