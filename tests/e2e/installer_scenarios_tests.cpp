// The whole installer as a user meets it: built by the real mksfx, run in an 80x25
// pseudo-terminal read by libvterm. A table of scenarios, each checked on the screen while
// it runs, then by its exit code, the restored terminal and what it left on disk.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/e2e/installer_release.h"
#include "tests/e2e/installer_screen.h"
#include "tests/support/private_mounts.h"
#include "tests/support/pty_terminal.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

const std::string kFirstStartupLine = "separated installation package archive from executable...";
const std::string kSecondStartupLine = "file allocation index read...";
const std::string kHitAKey = "hit a key to start unpacking...";
const std::string kClosingLine = "done!  press any key to exit! ";
constexpr char kFill = '\xB0';  // code page 437 light shade
constexpr Rgb kWhite{255, 255, 255};

std::vector<uint8_t> DefaultPicture() {
  std::ifstream in(DEFAULT_PICTURE, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Padded(const std::string& text, size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

// Names in a host directory, recursively, relative to it ("DATA/BYTES.BIN").
std::set<std::string> FilesBelow(const std::string& directory) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(directory, error))
    if (!entry.is_directory()) names.insert(fs::relative(entry.path(), directory).string());
  return names;
}

// A startup line as WriteHighlighted draws it in colour 2: the first letter of each word
// light green, the others green. The fade may have begun, so colours are judged by kind:
// light green has red in it, green has none.
::testing::AssertionResult HighlightedLine(const PtyTerminal& term, const std::string& line) {
  int row = 0;
  size_t column = std::string::npos;
  for (int r = 1; r <= 25 && column == std::string::npos; ++r) {
    column = term.RowText(r).find(line);
    row = r;
  }
  if (column == std::string::npos)
    return ::testing::AssertionFailure() << "\"" << line << "\" is not on the screen";
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    const TerminalCell cell = term.Cell(static_cast<int>(column + i) + 1, row);
    const bool initial = i == 0 || line[i - 1] == ' ';
    const bool lightGreen = cell.foreground.red > 0 && cell.foreground.green > cell.foreground.red;
    const bool green = cell.foreground.red == 0 && cell.foreground.green > 0;
    if (initial ? !lightGreen : !green)
      return ::testing::AssertionFailure()
             << "character " << i + 1 << " of \"" << line << "\" should be "
             << (initial ? "light green" : "green") << ", its foreground is ("
             << int{cell.foreground.red} << "," << int{cell.foreground.green} << ","
             << int{cell.foreground.blue} << ")";
  }
  return ::testing::AssertionSuccess();
}

// One installer run in its own terminal, on its own release.
class InstallerRun {
 public:
  TestRelease release;
  PrivateMounts mounts;  // before term: the installer ends before its disk goes
  PtyTerminal term;
  const std::vector<uint8_t> picture = DefaultPicture();

  std::string Destination() const { return release.HostPath("DEST"); }

  ::testing::AssertionResult Start() {
    if (!release.BuildError().empty()) return ::testing::AssertionFailure() << release.BuildError();
    PtyOptions options;
    options.workingDirectory = release.StartDirectory();
    if (!term.Start({release.Installer()}, options))
      return ::testing::AssertionFailure() << term.Error();
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, const char* what) {
    if (term.WaitUntil(condition)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << what << "; the screen reads:\n"
                                         << term.ScreenText();
  }

  ::testing::AssertionResult WaitForText(const std::string& text) {
    const std::string what = "\"" + text + "\"";
    return WaitFor([&] { return term.ScreenText().find(text) != std::string::npos; }, what.c_str());
  }

  // The label and the field stand on the picture once it has faded in.
  ::testing::AssertionResult WaitForPrompt() {
    return WaitFor([&] { return TextAt(term, 38, 7, "destination", 15, 0); }, "destination prompt");
  }

  // Types the destination and Enter; it is accepted when the release information shows.
  ::testing::AssertionResult EnterDestination(const std::string& typed) {
    term.Type(typed);
    term.Press(TerminalKey::kEnter);
    return WaitForText(kHitAKey);
  }

  ::testing::AssertionResult UnpackWith(const std::function<void()>& pressKey) {
    pressKey();
    return WaitFor([&] { return TextAt(term, 47, 18, kClosingLine, 15, 0); }, "closing line");
  }
};

void PlayCompleteRun(InstallerRun& run) {
  PtyTerminal& term = run.term;
  ASSERT_TRUE(run.WaitFor(
      [&] {
        const std::string screen = term.ScreenText();
        return screen.find(kSecondStartupLine) != std::string::npos;
      },
      "startup lines"));
  // Their colours as they were first drawn, read back from all that was sent, byte by byte:
  // the fade that follows may have darkened them by the time the test looks.
  PtyTerminal sent;
  ASSERT_TRUE(sent.ReplayUntil(term.Received(), [&] {
    return sent.ScreenText().find(kSecondStartupLine) != std::string::npos;
  }));
  EXPECT_TRUE(HighlightedLine(sent, kFirstStartupLine));
  EXPECT_TRUE(HighlightedLine(sent, kSecondStartupLine));

  ASSERT_TRUE(run.WaitForPrompt());
  EXPECT_TRUE(PictureShown(term, run.picture, {{40, 40, 10}, {38, 48, 7}, {37, 79, 8}}));
  EXPECT_TRUE(MarkerIs(term, kUserInput, MarkerState::kActive));
  for (const Marker& marker : {kValidation, kPathCreation, kUnpackingFiles, kErasingTemp, kDone})
    EXPECT_TRUE(MarkerIs(term, marker, MarkerState::kIdle));
  EXPECT_TRUE(TextAt(term, 37, 8, std::string(43, kFill), 7, 4));
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(term.CursorColumn(), 37);
  EXPECT_EQ(term.CursorRow(), 8);
  EXPECT_TRUE(fs::exists(run.release.TempPackage()));

  const std::string typed = run.release.TypedPath("dest");
  ASSERT_TRUE(run.EnterDestination(typed));
  EXPECT_TRUE(TextAt(term, 47, 14, "releaser: E2E-TEST", 7, 0));
  EXPECT_TRUE(TextAt(term, 47, 15, "date: 01-02-03", 7, 0));
  EXPECT_TRUE(TextAt(term, 47, 16, "time: 04:05", 7, 0));
  EXPECT_TRUE(TextAt(term, 47, 18, kHitAKey, 7, 0));
  EXPECT_TRUE(MarkerIs(term, kUserInput, MarkerState::kDone));
  EXPECT_TRUE(MarkerIs(term, kValidation, MarkerState::kActive));
  for (const Marker& marker : {kPathCreation, kUnpackingFiles, kErasingTemp, kDone})
    EXPECT_TRUE(MarkerIs(term, marker, MarkerState::kIdle));
  EXPECT_FALSE(term.CursorVisible());
  EXPECT_TRUE(fs::is_directory(run.Destination())) << "made when the destination was accepted";
  EXPECT_TRUE(FilesBelow(run.Destination()).empty());

  ASSERT_TRUE(run.UnpackWith([&] { term.Type("y"); }));
  // Unpacking waits for nothing, so the terminal is sent no frame until the final wait: the
  // read-outs show as they end.
  // Row 7's label covers "destination"; row 8 holds the bar where the field was.
  EXPECT_TRUE(TextAt(term, 38, 7, "progress      ", 15, 0));
  EXPECT_TRUE(TextAt(term, 37, 8, "      ", 15, 0));
  EXPECT_TRUE(TextAt(term, 43, 8, std::string(25, kFill), 0, 4));
  EXPECT_TRUE(TextAt(term, 68, 8, "[", 4, 0));
  EXPECT_TRUE(TextAt(term, 69, 8, "100", 12, 0));
  EXPECT_TRUE(TextAt(term, 72, 8, "%]", 4, 0));
  EXPECT_TRUE(TextAt(term, 74, 8, "      ", 15, 0));
  // The last three display lines, the blank slot the closing scroll moved up, the closing
  // line; each row padded to 32 cells over the release information.
  const std::vector<std::string> lines = TestRelease::DisplayLines();
  const std::string logRows[5] = {lines[4], lines[5], lines[6], "", kClosingLine};
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(TextAt(term, 47, 14 + k, Padded(logRows[k], 32), 15, 0));
  for (const Marker& marker :
       {kUserInput, kValidation, kPathCreation, kUnpackingFiles, kErasingTemp})
    EXPECT_TRUE(MarkerIs(term, marker, MarkerState::kDone));
  EXPECT_TRUE(MarkerIs(term, kDone, MarkerState::kActive));
  EXPECT_FALSE(fs::exists(run.release.TempPackage())) << "erased before the final key";
  EXPECT_FALSE(fs::exists(run.release.ViewerMark())) << "the viewer ran before the final key";
  term.Type("q");
}

void PlayEnterOnEmptyField(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(run.EnterDestination(""));
  ASSERT_TRUE(run.UnpackWith([&] { run.term.Type("y"); }));
  run.term.Type("q");
}

void PlayUncreatableDestination(InstallerRun& run) {
  PtyTerminal& term = run.term;
  ASSERT_TRUE(run.WaitForPrompt());
  // Two levels below anything that exists: NOPE is missing, so NEW cannot be made.
  const std::string typed = run.release.TypedPath("nope\\new");
  const std::string expanded = UpperCase(typed);
  term.Type(typed);
  term.Press(TerminalKey::kEnter);
  ASSERT_TRUE(run.WaitFor(
      [&] {
        return TextAt(term, 37, 8, expanded, 15, 4) &&
               TextAt(term, 37 + static_cast<int>(expanded.size()), 8,
                      std::string(43 - expanded.size(), kFill), 7, 4);
      },
      "expanded destination back in the field"));
  EXPECT_TRUE(MarkerIs(term, kUserInput, MarkerState::kActive));
  EXPECT_TRUE(MarkerIs(term, kValidation, MarkerState::kIdle));
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorColumn(), 37 + static_cast<int>(expanded.size()));
  EXPECT_FALSE(fs::exists(run.release.HostPath("NOPE")));
  EXPECT_FALSE(fs::exists(run.release.HostPath("nope")));

  // "NOPE\NEW" gives way to a destination that can be made.
  for (int i = 0; i < 8; ++i) term.Press(TerminalKey::kBackspace);
  ASSERT_TRUE(run.EnterDestination("dest"));
  EXPECT_TRUE(MarkerIs(term, kUserInput, MarkerState::kDone));
  EXPECT_TRUE(MarkerIs(term, kValidation, MarkerState::kActive));
  ASSERT_TRUE(run.UnpackWith([&] { term.Type("y"); }));
  term.Type("q");
}

void PlayEscAtPrompt(InstallerRun& run) {
  PtyTerminal& term = run.term;
  ASSERT_TRUE(run.WaitForPrompt());
  EXPECT_TRUE(fs::exists(run.release.TempPackage()));
  term.Type("c:\\abc");
  term.Press(TerminalKey::kEsc);
  ASSERT_TRUE(term.WaitForExit().ended) << term.ScreenText();
  // The clear happens while the screen is dark; the fade in then brings up the foreground.
  // The frames are read back from all that was sent, one at a time (each ends by showing the
  // cursor again), so that the last one counts even when it came in one read with the end.
  bool cursorShown = false;
  Rgb brightest{0, 0, 0};
  bool sawBlank = false;
  PtyTerminal sent;
  sent.ReplayUntil(
      term.Received(),
      [&] {
        Rgb shown;
        if (!sent.AltScreen() || !ScreenBlankOnBlack(sent, shown)) return false;
        if (!sawBlank)
          cursorShown = sent.CursorVisible() && sent.CursorColumn() == 1 && sent.CursorRow() == 1 &&
                        sent.CursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
        sawBlank = true;
        if (shown.red + shown.green + shown.blue > brightest.red + brightest.green + brightest.blue)
          brightest = shown;
        return brightest == kWhite;
      },
      "\x1b[?25h");
  ASSERT_TRUE(sawBlank) << "no cleared screen; the screen reads:\n" << term.ScreenText();
  // White, not light grey (170) or dark grey (85): foreground 15.
  EXPECT_GE(int{brightest.red}, 240);
  EXPECT_EQ(int{brightest.green}, int{brightest.red});
  EXPECT_EQ(int{brightest.blue}, int{brightest.red});
  EXPECT_TRUE(cursorShown) << "the underline cursor the prompt gave it, at the top left";
}

void PlayExtendedKeyStartsUnpacking(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(run.EnterDestination(run.release.TypedPath("dest")));
  ASSERT_TRUE(run.UnpackWith([&] { run.term.Press(TerminalKey::kRight); }));
  // Both codes of the arrow were taken: nothing is left for the final wait.
  EXPECT_FALSE(run.term.WaitForExit(700ms).ended);
  EXPECT_TRUE(MarkerIs(run.term, kDone, MarkerState::kActive));
  run.term.Press(TerminalKey::kEnter);
}

void PlayMissingViewer(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(run.EnterDestination(run.release.TypedPath("dest")));
  ASSERT_TRUE(run.UnpackWith([&] { run.term.Type("y"); }));
  ASSERT_TRUE(fs::remove(run.Destination() + "/" + TestRelease::kViewer));
  run.term.Type("q");
}

void PlayOrdinaryFileAsDestination(InstallerRun& run) {
  const std::string plain = run.release.HostPath("plain");
  ASSERT_TRUE(std::ofstream(plain) << "not a directory");
  ASSERT_TRUE(run.WaitForPrompt());
  // Found, so accepted; entering it fails when unpacking starts.
  ASSERT_TRUE(run.EnterDestination(run.release.TypedPath("plain")));
  run.term.Type("y");
  ASSERT_TRUE(run.term.WaitForExit().ended);
  std::string bytes;
  EXPECT_TRUE(ReadHostFile(plain, bytes));
  EXPECT_EQ(bytes, "not a directory");
}

void PlayCtrlBreakAtPrompt(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  run.term.Type("c:\\abc");
  run.term.Press(TerminalKey::kCtrlBackslash);
}

// Links and second names planted where the installer writes, pointing outside: at the
// victims in the release's folder.
const char* const kVictimFile = "victim.txt";
const char* const kVictimFolder = "victim-folder";
const std::string kPrecious = "precious";

void PlantVictims(const TestRelease& release) {
  std::ofstream(release.HostPath(kVictimFile)) << kPrecious;
  std::ofstream(release.HostPath("second-victim.txt")) << kPrecious;
  fs::create_directories(release.HostPath(kVictimFolder));
}

void Link(const TestRelease& release, const std::string& name, const char* victim) {
  fs::create_symlink(release.HostPath(victim), name);
}

// In the start directory: the scratch package and an entry's name (the run installs there).
void PrepareLinksInTheStartDirectory(InstallerRun& run) {
  const TestRelease& r = run.release;
  PlantVictims(r);
  Link(r, r.TempPackage(), kVictimFile);
  Link(r, r.StartDirectory() + "/README.TXT", kVictimFile);
  fs::create_hard_link(r.HostPath("second-victim.txt"), r.StartDirectory() + "/FILE_ID.DIZ");
}

// In the destination: an entry's name, the decoder's scratch file and output, a directory.
void PrepareLinksInTheDestination(InstallerRun& run) {
  const TestRelease& r = run.release;
  PlantVictims(r);
  const std::string dest = run.Destination();
  fs::create_directories(dest);
  Link(r, dest + "/README.TXT", kVictimFile);
  Link(r, dest + "/TEMPUNP.TMP", kVictimFile);
  Link(r, dest + "/MANUAL.DOC", kVictimFile);
  Link(r, dest + "/DATA", kVictimFolder);
  fs::create_hard_link(r.HostPath("second-victim.txt"), dest + "/FILE_ID.DIZ");
}

// The destination typed is itself a link: that one is followed.
void PrepareDestinationLink(InstallerRun& run) {
  fs::create_directories(run.release.HostPath("real-dest"));
  fs::create_symlink(run.release.HostPath("real-dest"), run.Destination());
}

// The victims hold what they held; every installed entry is a real file or directory.
void VerifyNothingWrittenThroughLinks(const InstallerRun& run) {
  const TestRelease& r = run.release;
  std::string bytes;
  EXPECT_TRUE(ReadHostFile(r.HostPath(kVictimFile), bytes));
  EXPECT_EQ(bytes, kPrecious);
  EXPECT_TRUE(ReadHostFile(r.HostPath("second-victim.txt"), bytes));
  EXPECT_EQ(bytes, kPrecious);
  EXPECT_TRUE(fs::is_empty(r.HostPath(kVictimFolder)));
  for (const std::string& place : {r.StartDirectory(), run.Destination()}) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(place, error)) {
      EXPECT_FALSE(entry.is_symlink()) << entry.path();
      if (entry.is_regular_file()) {
        EXPECT_EQ(entry.hard_link_count(), 1u) << entry.path();
      }
    }
  }
}

void VerifyInstalledBeneathTheLink(const InstallerRun& run) {
  EXPECT_TRUE(fs::is_symlink(run.Destination()));
  EXPECT_TRUE(fs::exists(run.release.HostPath("real-dest/README.TXT")));
}

void PlayInstallIntoDestination(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(run.EnterDestination(run.release.TypedPath("dest")));
  ASSERT_TRUE(run.UnpackWith([&] { run.term.Type("y"); }));
  run.term.Type("q");
}

void PlaySigtermAtPrompt(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  ASSERT_TRUE(fs::exists(run.release.TempPackage()));
  kill(run.term.Pid(), SIGTERM);
}

void PlaySighupAtPrompt(InstallerRun& run) {
  ASSERT_TRUE(run.WaitForPrompt());
  kill(run.term.Pid(), SIGHUP);
}

// The start directory on a disk with no room left: the scratch package cannot be written.
void PrepareFullStartDirectory(InstallerRun& run) {
  const std::string start = run.release.StartDirectory();
  if (!run.mounts.SmallFileSystem(start, 64 * 1024)) GTEST_SKIP() << "no small file system here";
  std::ofstream filler(start + "/FILLER.BIN", std::ios::binary);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), block.size())) filler.flush();
}

void PlayUntilTheEnd(InstallerRun&) {}

void VerifyOnlyTheFillerLeft(const InstallerRun& run) {
  EXPECT_EQ(FilesBelow(run.release.StartDirectory()), std::set<std::string>{"FILLER.BIN"});
}

// Where the release's files are expected after the run.
enum class Installed { kNothing, kIntoDestination, kIntoStartDirectory };
// What became of the viewer.
enum class Viewer { kRan, kNotStarted, kRemovedBeforeTheEnd };

struct Scenario {
  const char* name;
  void (*play)(InstallerRun&);  // from the start on: keys and what the screen shows
  int exitCode;
  bool tempPackageLeft;
  Installed installed;
  Viewer viewer;
  const char* report;  // how the report on the restored terminal begins; nullptr: none
  void (*prepare)(InstallerRun&) = nullptr;       // before the installer starts
  void (*verify)(const InstallerRun&) = nullptr;  // after it ended, beside the common checks
};

const Scenario kScenarios[] = {
    {"CompleteRun", PlayCompleteRun, 0, false, Installed::kIntoDestination, Viewer::kRan, nullptr},
    {"EnterOnEmptyFieldInstallsIntoCurrentDirectory", PlayEnterOnEmptyField, 0, false,
     Installed::kIntoStartDirectory, Viewer::kRan, nullptr},
    {"UncreatableDestinationComesBackUpperCase", PlayUncreatableDestination, 0, false,
     Installed::kIntoDestination, Viewer::kRan, nullptr},
    {"EscAtPromptClearsToWhiteOnBlack", PlayEscAtPrompt, 0, false, Installed::kNothing,
     Viewer::kNotStarted, nullptr},
    {"ExtendedKeyStartsUnpackingAndIsNotTheFinalKey", PlayExtendedKeyStartsUnpacking, 0, false,
     Installed::kIntoDestination, Viewer::kRan, nullptr},
    {"MissingViewerStillEndsWithZero", PlayMissingViewer, 0, false, Installed::kIntoDestination,
     Viewer::kRemovedBeforeTheEnd, nullptr},
    {"OrdinaryFileAsDestinationEndsInRunTimeError", PlayOrdinaryFileAsDestination, 3, false,
     Installed::kNothing, Viewer::kNotStarted, "Runtime error 003 at "},
    {"CtrlBreakAtPromptEndsWith255", PlayCtrlBreakAtPrompt, 255, true, Installed::kNothing,
     Viewer::kNotStarted, nullptr},
    {"LinksInTheStartDirectoryAreReplacedNotFollowed", PlayEnterOnEmptyField, 0, false,
     Installed::kIntoStartDirectory, Viewer::kRan, nullptr, PrepareLinksInTheStartDirectory,
     VerifyNothingWrittenThroughLinks},
    {"LinksInTheDestinationAreReplacedNotFollowed", PlayInstallIntoDestination, 0, false,
     Installed::kIntoDestination, Viewer::kRan, nullptr, PrepareLinksInTheDestination,
     VerifyNothingWrittenThroughLinks},
    {"SigtermAtPromptErasesTheScratchPackage", PlaySigtermAtPrompt, -1, false, Installed::kNothing,
     Viewer::kNotStarted, nullptr},
    {"SighupAtPromptErasesTheScratchPackage", PlaySighupAtPrompt, -1, false, Installed::kNothing,
     Viewer::kNotStarted, nullptr},
    {"FullDiskForTheScratchPackageLeavesNoPartOfIt", PlayUntilTheEnd, 101, false,
     Installed::kNothing, Viewer::kNotStarted, "Runtime error 101 at ", PrepareFullStartDirectory,
     VerifyOnlyTheFillerLeft},
    {"ADestinationThatIsALinkIsFollowed", PlayInstallIntoDestination, 0, false,
     Installed::kIntoDestination, Viewer::kRan, nullptr, PrepareDestinationLink,
     VerifyInstalledBeneathTheLink},
};

// The release's files, byte for byte, and nothing else beside them but the viewer's mark.
void ExpectInstalledIn(const std::string& directory, const TestRelease& release, Viewer viewer,
                       bool markHere) {
  std::set<std::string> expected;
  for (const InstalledFile& file : release.Files()) {
    if (file.path == TestRelease::kViewer && viewer == Viewer::kRemovedBeforeTheEnd) continue;
    expected.insert(file.path);
    std::string bytes;
    EXPECT_TRUE(ReadHostFile(directory + "/" + file.path, bytes)) << file.path << " missing";
    EXPECT_TRUE(bytes == file.bytes) << file.path << " differs from its source";
  }
  if (markHere && viewer == Viewer::kRan)
    expected.insert(fs::path(release.ViewerMark()).filename());
  EXPECT_EQ(FilesBelow(directory), expected);
}

void ExpectNothingInstalled(const InstallerRun& run) {
  EXPECT_FALSE(fs::exists(run.Destination()));
  for (const InstalledFile& file : run.release.Files())
    EXPECT_FALSE(fs::exists(run.release.StartDirectory() + "/" + file.path)) << file.path;
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

class InstallerScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(InstallerScenario, Runs) {
  const Scenario& scenario = GetParam();
  InstallerRun run;
  if (scenario.prepare != nullptr) scenario.prepare(run);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(run.Start());
  scenario.play(run);
  if (HasFatalFailure()) return;

  PtyTerminal& term = run.term;
  const ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended) << "still running; the screen reads:\n" << term.ScreenText();
  EXPECT_EQ(status.code, scenario.exitCode);
  EXPECT_TRUE(term.CookedMode());
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());

  // The standard output is the terminal here: a report written before the restore would
  // have gone to the alternate screen and vanished with it.
  const std::string restored = term.ScreenText();
  if (scenario.report == nullptr) {
    EXPECT_EQ(restored.find_first_not_of(" \n"), std::string::npos) << restored;
  } else {
    const std::string firstRow = term.RowText(1);
    EXPECT_EQ(firstRow.rfind(scenario.report, 0), 0u) << restored;
    EXPECT_EQ(firstRow.back(), '.') << firstRow;
    const std::string& bytes = term.Received();
    EXPECT_GT(bytes.rfind(scenario.report), bytes.rfind("\x1b[?1049l"));
  }

  EXPECT_EQ(fs::exists(run.release.TempPackage()), scenario.tempPackageLeft);
  switch (scenario.installed) {
    case Installed::kNothing:
      ExpectNothingInstalled(run);
      break;
    case Installed::kIntoDestination:
      ExpectInstalledIn(run.Destination(), run.release, scenario.viewer, false);
      break;
    case Installed::kIntoStartDirectory:
      ExpectInstalledIn(run.release.StartDirectory(), run.release, scenario.viewer, true);
      break;
  }
  // The viewer runs with the start directory current, so its mark lands there.
  std::string mark;
  const bool marked = ReadHostFile(run.release.ViewerMark(), mark);
  EXPECT_EQ(marked, scenario.viewer == Viewer::kRan);
  if (marked) {
    EXPECT_EQ(mark, TestRelease::ExpectedViewerMark());
  }
  if (scenario.verify != nullptr) scenario.verify(run);
}

INSTANTIATE_TEST_SUITE_P(Installer, InstallerScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
