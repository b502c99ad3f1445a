// `mksfx preview`: the PNG's size and colours, and the screens it composes against the
// screens the real installer shows at the same moments, cell by cell; preview and record run
// the installer they read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/charset/cp437.h"
#include "tests/support/pty_terminal.h"
#include "tests/tools/png_reader.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/screen_differences.h"
#include "tests/tools/stepped_process.h"
#include "tests/tools/tool_runner.h"
#include "tools/common/cp437.h"
#include "tools/pictures/screen_render.h"

namespace {

using testing::HasSubstr;

// The middle of the small square (character 254) in cell (column, row).
Rgb MarkerPixel(const Png& png, int column, int row) {
  return png.Pixel((column - 1) * 8 + 3, (row - 1) * 16 + 7);
}

class MksfxPreviewTest : public MixedReleaseTest {
 protected:
  ToolRun Preview(const std::string& input, const std::string& state, const std::string& out) {
    return RunTool({MKSFX, "preview", input, "-o", release_.Path(out).string(), "--state", state});
  }
};

TEST_F(MksfxPreviewTest, APngOfTheScreenWithTheMarkersInTheirColours) {
  ToolRun picture = Preview(Installer(), "picture", "PICTURE.PNG");
  ASSERT_EQ(picture.exitCode, 0) << picture.standardError;
  Png png = ReadPng(release_.Path("PICTURE.PNG").string());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(MarkerPixel(png, 40, 10), Colour(4));                // idle: red
  EXPECT_EQ(png.Pixel((40 - 1) * 8, (10 - 1) * 16), Colour(0));  // the cell's corner: black

  ToolRun done = Preview(Installer(), "done", "DONE.PNG");
  ASSERT_EQ(done.exitCode, 0) << done.standardError;
  png = ReadPng(release_.Path("DONE.PNG").string());
  EXPECT_EQ(MarkerPixel(png, 40, 10), Colour(12));  // done: light red
  EXPECT_EQ(MarkerPixel(png, 60, 12), Colour(12));  // "done!" blinks; drawn in its lit phase
}

TEST_F(MksfxPreviewTest, APictureFileIsShownWithTheStubsRelease) {
  ToolRun run = Preview(DEFAULT_PICTURE, "info", "INFO.BIN");
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string screen = release_.Read("INFO.BIN");
  ASSERT_EQ(screen.size(), 4000u);
  auto text = [&](int column, int row, size_t length) {
    std::string t;
    for (size_t i = 0; i < length; ++i) t += screen[((row - 1) * 80 + column - 1 + i) * 2];
    return t;
  };
  EXPECT_EQ(text(47, 15, 14), "date: 11-10-97");  // the stub's own release values
  EXPECT_EQ(text(47, 16, 11), "time: 00:58");
  EXPECT_EQ(text(47, 18, 31), "hit a key to start unpacking...");
}

// The documentation shows the default picture; a change to the picture must renew them.
TEST_F(MksfxPreviewTest, TheDocumentationImagesShowTheCurrentDefaultPicture) {
  const struct {
    const char* state;
    const char* image;
  } images[] = {{"picture", "default-picture.png"}, {"done", "default-picture-done.png"}};
  for (const auto& image : images) {
    ToolRun run = Preview(DEFAULT_PICTURE, image.state, "DOC.PNG");
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    Png made = ReadPng(release_.Path("DOC.PNG").string());
    Png committed = ReadPng(std::string(DOCS_IMAGES) + "/" + image.image);
    EXPECT_EQ(made.width, committed.width);
    EXPECT_EQ(made.height, committed.height);
    EXPECT_TRUE(made.rgb == committed.rgb)
        << image.image << " is out of date: make it again as docs/pictures.md says";
  }
}

TEST_F(MksfxPreviewTest, RefusesWhatIsNeitherInstallerNorPicture) {
  release_.Write("NOTES.TXT", "just text");
  ToolRun run = Preview(release_.Path("NOTES.TXT").string(), "picture", "X.PNG");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr("a screen image has exactly 4000"));
  EXPECT_FALSE(release_.Exists("X.PNG"));
}

// The installer takes the destination as a user types it: what it refuses, preview refuses.
TEST_F(MksfxPreviewTest, RefusesADestinationTheInstallerWouldNotTake) {
  const struct {
    const char* state;
    std::string destination;
    const char* error;
  } cases[] = {
      {"info", "C:\\GAMES\\TORVEN", "asks for the destination again"},  // two new folders
      {"prompt", std::string(43, 'X'), "the field takes at most 42 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    ToolRun run = RunTool({MKSFX, "preview", Installer(), "-o", release_.Path("X.BIN").string(),
                           "--state", c.state, "--destination", c.destination});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.error));
    EXPECT_FALSE(release_.Exists("X.BIN"));
  }
  ToolRun typed = RunTool({MKSFX, "preview", Installer(), "-o", release_.Path("P.BIN").string(),
                           "--state", "prompt", "--destination", std::string(42, 'X')});
  ASSERT_EQ(typed.exitCode, 0) << typed.standardError;
  const std::string field = release_.Read("P.BIN");
  EXPECT_EQ(field[((8 - 1) * 80 + 37 - 1 + 41) * 2], 'X');  // the 42nd character is shown
}

TEST_F(MksfxPreviewTest, EachStateIsTheScreenTheInstallerShows) {
  for (const char* state : {"prompt", "info", "progress", "done"})
    ASSERT_EQ(Preview(Installer(), state, std::string(state) + ".bin").exitCode, 0) << state;
  TempFolder run;
  PtyTerminal terminal;
  PtyOptions options;
  options.workingDirectory = run.Path().string();
  ASSERT_TRUE(terminal.Start({Installer()}, options)) << terminal.Error();

  // Each screen stands until the key that ends it; the screen is read once it has settled.
  for (const char* state : {"prompt", "info", "done"}) {
    SCOPED_TRACE(state);
    const std::string expected = release_.Read(std::string(state) + ".bin");
    terminal.WaitUntil([&] { return Differences(terminal, expected).empty(); });
    EXPECT_EQ(Differences(terminal, expected), "") << terminal.ScreenText();
    terminal.Press(TerminalKey::kEnter);
  }
  ExitStatus status = terminal.WaitForExit();
  EXPECT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);

  // Half-way: two of the five entries done and the third starting, the bar at 2 x 5 cells.
  // The installer waits for no key there, so these rows are checked on their own.
  const std::string progress = release_.Read("progress.bin");
  auto row = [&](int r, int from, int to) {
    std::string t;
    for (int c = from; c <= to; ++c) t += progress[static_cast<size_t>(((r - 1) * 80 + c - 1) * 2)];
    return t;
  };
  EXPECT_EQ(row(14, 47, 58), "FILE_ID.DIZ ");
  EXPECT_EQ(row(16, 47, 56), "VIEW.EXE  ");
  EXPECT_EQ(row(17, 47, 78), std::string(32, ' '));
  EXPECT_EQ(row(8, 43, 53), std::string(10, '\xB0') + " ");
  EXPECT_EQ(row(8, 68, 73), "[.40%]");
}

// Another installer renamed over the one given while mksfx sets up its run (mksfx stopped,
// its scratch drive made): preview and record run the installer whose block they read, not
// what lies under its name by then, whose package would not match that block.
TEST(MksfxRunIdentityTest, TheRunIsOfTheInstallerThatWasRead) {
  TempFolder checked, other;
  // A large entry that the stream's decoder takes a good tenth of a second over keeps the
  // scratch drive there long enough to be seen on a busy machine.
  std::vector<ReleaseItem> items = MixedRelease();
  std::string big = SampleBytes(2 << 20, 23);
  for (char& c : big) c = static_cast<char>('a' + (c & 15));
  items.push_back(FileItem("BIG.BIN", big));
  WriteRelease(checked, items);
  WriteRelease(other, {FileItem("FILE_ID.DIZ", SampleBytes(9000, 21)),
                       FileItem("VIEW.EXE", HostProgramBytes(700, 22))});
  ASSERT_EQ(BuildRelease(checked, "INSTALL.EXE", "lzma").exitCode, 0);
  ASSERT_EQ(BuildRelease(other).exitCode, 0);
  const std::string installer = checked.Path("INSTALL.EXE").string();
  const std::string checkedBytes = checked.Read("INSTALL.EXE");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"preview", installer, "--state", "done", "-o", "OUT"},
        std::vector<std::string>{"record", installer, "-o", "OUT"}}) {
    SCOPED_TRACE(command[0]);
    TempFolder work, scratch;
    const std::string swapped = work.Path("OTHER.EXE").string();
    std::filesystem::copy_file(other.Path("INSTALL.EXE"), swapped);
    ToolStart start;
    start.environment = {{"TMPDIR", scratch.Path().string()}};
    std::vector<std::string> argv = {MKSFX};
    for (const std::string& a : command) argv.push_back(a == "OUT" ? work.Path("OUT").string() : a);
    auto [run, done] = RunToolSteppedTo(
        argv, start, [&](pid_t) { return !scratch.List().empty(); },
        [&](pid_t) {
          std::error_code error;
          std::filesystem::rename(swapped, installer, error);
          return !error;
        });
    ASSERT_TRUE(done) << "mksfx ended before its scratch drive was seen";
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    checked.Write("INSTALL.EXE", checkedBytes);  // the first installer again, for the next
  }
}

}  // namespace
