// The demo viewer on the host console: each text page by page under its name, the footer
// telling whether another page follows, a missing text said so, Esc leaving at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string kMore = " any key: more   Esc: leave";
const std::string kNext = " any key: next   Esc: leave";

// The viewer is copied into a directory of its own: it reads the texts beside its file.
class DemoViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sfx-viewer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    viewer = dir / "SFXVIEW";
    fs::copy_file(DEMO_VIEWER, viewer);
  }
  void TearDown() override { fs::remove_all(dir); }

  void WriteText(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  // "line 1\r\n" .. "line n\r\n".
  static std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }

  void Start() { ASSERT_TRUE(term.Start({viewer.string()})) << term.Error(); }

  // Waits for the page of that text with that footer, then checks the rows given.
  void ExpectPage(const std::string& name, const std::string& footer,
                  const std::vector<std::pair<int, std::string>>& rows) {
    const std::string title = " SFX demo viewer - " + name;
    auto shown = [&] { return term.RowText(1) == title && term.RowText(25) == footer; };
    EXPECT_TRUE(term.WaitUntil(shown)) << "expected " << name << " with \"" << footer << "\":\n"
                                       << term.ScreenText();
    for (const auto& [row, text] : rows) EXPECT_EQ(term.RowText(row), text) << "row " << row;
  }

  fs::path dir;
  fs::path viewer;
  PtyTerminal term;
};

TEST_F(DemoViewer, ShowsEachTextPageByPage) {
  WriteText("FILE_ID.DIZ", "SFX demo\r\nreleased 1996\r\n");
  WriteText("README.TXT", Lines(30));
  WriteText("HISTORY.DOC", Lines(21));  // exactly one page
  WriteText("INFO/NOTES.TXT", "last text, no line break at its end");
  Start();

  ExpectPage("FILE_ID.DIZ", kNext, {{3, " SFX demo"}, {4, " released 1996"}, {5, ""}});
  term.Type("x");
  ExpectPage("README.TXT", kMore, {{3, " line 1"}, {23, " line 21"}});
  term.Type("x");
  ExpectPage("README.TXT", kNext, {{3, " line 22"}, {11, " line 30"}, {12, ""}});
  term.Type("x");
  ExpectPage("HISTORY.DOC", kNext, {{23, " line 21"}});
  term.Type("x");
  ExpectPage("INFO\\NOTES.TXT", kNext, {{3, " last text, no line break at its end"}});
  term.Type("x");

  ExitStatus status = term.WaitForExit();
  EXPECT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
}

TEST_F(DemoViewer, AMissingTextIsSaidSoAndEscLeaves) {
  WriteText("FILE_ID.DIZ", "SFX demo\r\n");
  Start();
  ExpectPage("FILE_ID.DIZ", kNext, {});
  term.Type("x");
  ExpectPage("README.TXT", kNext, {{3, " (README.TXT is missing)"}});
  term.Press(TerminalKey::kEsc);
  ExitStatus status = term.WaitForExit();
  EXPECT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(term.CookedMode());
}

}  // namespace
