// The host console through a real pseudo-terminal read by libvterm: glyphs, colours from
// the DAC, blink, the cursor, keys, Ctrl-Break and signals, a small terminal, no terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/pty_terminal.h"

namespace {

using namespace std::chrono_literals;

// Colours are in 8 bits a channel, while the DAC holds 6: light red's (63, 21, 21) becomes (255,
// 85, 85), since 21 * 255 / 63 = 85.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLightRed{255, 85, 85};

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid) {
  // Reads /proc/PID/stat. The program name in it stands in parentheses and may itself hold spaces
  // or parentheses, so fields are counted from after the last ')'. The first one read there is
  // field 3, which is why the loop starts at 3; fields 14 and 15 are user and system time in clock
  // ticks.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long ticks = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stoull(field);
    if (i == 15) break;
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Each test gets its own terminal and key count. The count mirrors the probe's, so a key sent
// without ExpectKey or Command must be added to keysRead by hand before the next ExpectKey.
class HostConsole : public ::testing::Test {
 protected:
  void Start(PtyOptions options = {}) {
    ASSERT_TRUE(term.Start({CONSOLE_PROBE}, options)) << term.Error();
    ASSERT_TRUE(term.WaitForText("probe ready")) << term.ScreenText();
  }

  // The probe shows each key it read on row 1, numbered.
  void ExpectKey(const std::string& codes, const std::string& what) {
    // Counted before the comparison because the probe numbers its keys from 1. Comparing the whole
    // row, number included, also catches a key that was lost or arrived twice.
    ++keysRead;
    const std::string expected = "key " + std::to_string(keysRead) + ": " + codes;
    EXPECT_TRUE(term.WaitUntil([&] { return term.RowText(1) == expected; }))
        << what << ": expected \"" << expected << "\", row 1 is \"" << term.RowText(1) << "\"";
  }

  void Command(char key, const std::string& echo = "") {
    term.Type(std::string(1, key));
    // The code is shown in decimal: 'd' gives "key 1: 100" when it is the first key.
    ExpectKey(std::to_string(static_cast<int>(key)), std::string("command ") + key);
    // The probe shows the key before it runs the command, so row 1 alone does not tell that the
    // command is done. Commands that write a closing text are waited for through echo.
    if (!echo.empty()) {
      ASSERT_TRUE(term.WaitForText(echo)) << term.ScreenText();
    }
  }

  void ExpectRestored() {
    EXPECT_TRUE(term.CookedMode());
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_EQ(term.ScreenText().find("probe ready"), std::string::npos) << term.ScreenText();
  }

  PtyTerminal term;
  int keysRead = 0;
};

TEST_F(HostConsole, DrawsCodePage437GlyphsInDacColoursWithBlink) {
  Start();
  EXPECT_TRUE(term.AltScreen());
  EXPECT_FALSE(term.CookedMode());
  // Cells are addressed by column, then row, both from 1, as in the probe's StoreCell. Attribute
  // 0x0C is foreground 12 on background 0.
  TerminalCell shade = term.Cell(1, 2);
  EXPECT_EQ(shade.glyph, U'\u2591');
  EXPECT_EQ(shade.foreground, kLightRed);
  EXPECT_EQ(shade.background, kBlack);
  EXPECT_FALSE(shade.blink);
  TerminalCell square = term.Cell(2, 2);
  EXPECT_EQ(square.glyph, U'\u25A0');
  // Attribute 0x1E: the low four bits give foreground 14, yellow, and the next three give
  // background 1, blue.
  EXPECT_EQ(square.foreground, (Rgb{255, 255, 85}));
  EXPECT_EQ(square.background, (Rgb{0, 0, 170}));
  TerminalCell face = term.Cell(3, 2);
  EXPECT_EQ(face.glyph, U'\u263A');
  // Bit 7 of attribute 0x8C asks for blinking; the remaining 0x0C is the same light red as in the
  // first cell.
  EXPECT_TRUE(face.blink);
  EXPECT_EQ(face.foreground, kLightRed);
  // Foreground 28 through the console: blinking light red.
  TerminalCell written = term.Cell(4, 2);
  EXPECT_EQ(written.glyph, U'B');
  EXPECT_TRUE(written.blink);
  EXPECT_EQ(written.foreground, kLightRed);
  // The bright colour has to come from the DAC value alone. Bold on top of it could change the
  // weight or shade in a terminal.
  EXPECT_FALSE(written.bold);
}

TEST_F(HostConsole, EveryCodeIsOneSingleWidthGlyph) {
  Start();
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    // Inverts the layout of DrawPicture, 64 codes a row from row 10: code 200 is at column 1 + 8 =
    // 9, row 10 + 3 = 13.
    const char32_t glyph = term.Cell(1 + code % 64, 10 + code / 64).glyph;
    // Neither C0 controls, DEL nor C1 controls may reach the screen as glyphs.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph, static_cast<char32_t>(code));
    }
    // Codes 0, 32 and 255 are blanks in code page 437, so they are kept out of the check that no
    // glyph occurs twice.
    if (code != 0 && code != 32 && code != 255) {
      EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    }
  }
  // Picture glyphs where a terminal would see controls, and a few of the upper half.
  const std::pair<int, char32_t> samples[] = {
      {1, U'\u263A'},   {7, U'\u2022'},   {9, U'\u25CB'},   {10, U'\u25D9'},  {13, U'\u266A'},
      {27, U'\u2190'},  {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {196, U'\u2500'},
      {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (auto [code, glyph] : samples)
    EXPECT_EQ(term.Cell(1 + code % 64, 10 + code / 64).glyph, glyph) << "code " << code;
}

TEST_F(HostConsole, DacChangeShowsInTheCellColours) {
  Start();
  Command('d', "dac changed");
  // The command changes only DAC entry 60 and no cell of the picture. Both the cell stored
  // straight into text memory and the one written through the console must follow.
  EXPECT_EQ(term.Cell(1, 2).foreground, (Rgb{0, 255, 0}));
  EXPECT_EQ(term.Cell(4, 2).foreground, (Rgb{0, 255, 0}));
  EXPECT_EQ(term.Cell(2, 2).foreground, (Rgb{255, 255, 85}));  // yellow is another entry
}

TEST_F(HostConsole, FadeShowsFrameByFrameOnTheRetraceClockWithoutSpinning) {
  Start();
  const double cpuBefore = CpuSeconds(term.Pid());
  const auto started = Clock::now();
  term.Type("f");
  ASSERT_TRUE(term.WaitForText("faded"));
  const auto elapsed = Clock::now() - started;
  // The last step of the fade sets all three channels to 0.
  EXPECT_EQ(term.Cell(1, 2).foreground, kBlack);
  // 64 steps, one per 1/70 s frame, each sent when the probe waits for the retrace. The
  // frames are read back from all that was sent, one at a time (each ends by showing the
  // cursor again), so that a read that took in several at once hides none.
  EXPECT_GE(elapsed, 850ms);
  // Collects the distinct red levels seen in the fading cell. An output that showed only the start
  // and the end would give two.
  std::set<int> reds;
  PtyTerminal sent;
  // A second terminal replays the bytes. The condition returns false each time, so the replay runs
  // to the end of the data and the result is not needed.
  sent.ReplayUntil(
      term.Received(),
      [&] {
        reds.insert(sent.Cell(1, 2).foreground.red);
        return false;
      },
      "\x1b[?25h");
  EXPECT_GE(reds.size(), 10u);
  // The fade lasts about 64 / 70 = 0.91 s; a wait that spun on the status port would use nearly
  // all of that as CPU time.
  EXPECT_LT(CpuSeconds(term.Pid()) - cpuBefore, 0.4);
}

TEST_F(HostConsole, PollingForAKeyDoesNotSpin) {
  Start();
  Command('w');  // the probe polls KeyReady in a loop until the next key
  // Measured after the command has been read, so that starting up and drawing do not count. A
  // spinning loop would use about 0.6 s during the sleep.
  const double cpuBefore = CpuSeconds(term.Pid());
  std::this_thread::sleep_for(600ms);
  term.Pump();
  EXPECT_LT(CpuSeconds(term.Pid()) - cpuBefore, 0.2);
}

TEST_F(HostConsole, OnlyChangedCellsAreSent) {
  Start();
  // Takes in what is left of the first picture before the mark, so that it is not charged to the
  // command.
  term.Pump();
  const size_t before = term.BytesReceived();
  Command('x');
  ASSERT_TRUE(term.WaitUntil([&] { return term.Cell(40, 20).glyph == U'X'; }));
  // Row 1's few changed characters, the X and the cursor; a full redraw is over 2000 bytes.
  EXPECT_LT(term.BytesReceived() - before, 300u);
}

TEST_F(HostConsole, CursorFollowsPositionAndShape) {
  Start();
  // The probe puts the cursor back at column 10, row 5 after the picture and after each command
  // that returns.
  EXPECT_TRUE(term.WaitUntil([&] { return term.CursorColumn() == 10 && term.CursorRow() == 5; }));
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  Command('b');
  EXPECT_TRUE(term.WaitUntil([&] { return term.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }));
  EXPECT_TRUE(term.CursorVisible());
  Command('h');
  EXPECT_TRUE(term.WaitUntil([&] { return !term.CursorVisible(); }));
  Command('u');
  EXPECT_TRUE(term.WaitUntil([&] { return term.CursorVisible(); }));
  EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(term.CursorColumn(), 10);
  EXPECT_EQ(term.CursorRow(), 5);
}

// One way to send a key and what the probe must show for it. When bytes is set, key is left empty
// and not looked at.
struct KeyCase {
  const char* name;
  std::string bytes;  // empty: press `key`
  TerminalKey key;
  // As the probe writes them: one number for a plain key, or "0 77" for an extended one, which
  // takes two TakeKey calls.
  const char* codes;
};

TEST_F(HostConsole, KeysArriveAsBiosCodes) {
  Start();
  const KeyCase cases[] = {
      {"Right", "", TerminalKey::kRight, "0 77"},
      {"Left", "", TerminalKey::kLeft, "0 75"},
      {"Up", "", TerminalKey::kUp, "0 72"},
      {"Down", "", TerminalKey::kDown, "0 80"},
      {"Home", "", TerminalKey::kHome, "0 71"},
      {"End", "", TerminalKey::kEnd, "0 79"},
      {"Ins", "", TerminalKey::kIns, "0 82"},
      {"Del", "", TerminalKey::kDel, "0 83"},
      {"PgUp", "", TerminalKey::kPgUp, "0 73"},
      {"PgDn", "", TerminalKey::kPgDn, "0 81"},
      {"F1", "", TerminalKey::kF1, "0 59"},
      {"F4", "", TerminalKey::kF4, "0 62"},
      {"F5", "", TerminalKey::kF5, "0 63"},
      {"F10", "", TerminalKey::kF10, "0 68"},
      {"F11", "", TerminalKey::kF11, "0 133"},
      {"F12", "", TerminalKey::kF12, "0 134"},
      {"Enter", "", TerminalKey::kEnter, "13"},
      {"Backspace (DEL byte)", "", TerminalKey::kBackspace, "8"},
      {"Backspace (BS byte)", "\x08", {}, "8"},
      {"Tab", "", TerminalKey::kTab, "9"},
      {"lone Esc", "", TerminalKey::kEsc, "27"},
      {"Ctrl-C", "", TerminalKey::kCtrlC, "3"},
      {"letter", "a", {}, "97"},
      {"e acute (UTF-8)", "\xC3\xA9", {}, "130"},
      {"light shade (UTF-8)", "\xE2\x96\x91", {}, "176"},
      {"no code page 437 glyph, then a letter",
       "\xE2\x82\xAC"
       "Z",
       {},
       "90"},
      {"Up, application mode", "\x1bOA", {}, "0 72"},
      {"Home, VT220", "\x1b[1~", {}, "0 71"},
      {"End, VT220", "\x1b[4~", {}, "0 79"},
      {"Ctrl-Right", "\x1b[1;5C", {}, "0 77"},
      {"F1, Linux console", "\x1b[[A", {}, "0 59"},
      {"unknown sequence, then a letter",
       "\x1b[99~"
       "y",
       {},
       "121"},
  };
  // All cases share one run of the probe, so the numbering checks them against each other. Where a
  // sequence must be ignored, the letter after it has to carry the very next number; a stray key
  // would push it one further.
  for (const KeyCase& c : cases) {
    if (c.bytes.empty()) {
      term.Press(c.key);
    } else {
      term.Type(c.bytes);
    }
    ExpectKey(c.codes, c.name);
  }
  // Two keys in one burst are two keys: the count moves on by two.
  term.Type("ay");
  // Stands for the "a" of the burst, whose row may already be overwritten by the time it is looked
  // at.
  ++keysRead;
  ExpectKey("121", "second of a burst");
}

TEST_F(HostConsole, CtrlBackslashIsCtrlBreakAndRestoresTheTerminal) {
  Start();
  term.Press(TerminalKey::kCtrlBackslash);
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 255);
  ExpectRestored();
}

TEST_F(HostConsole, CtrlBackslashEndsAProgramThatNeverPolls) {
  Start();
  // "busy" is shown by the probe's last KeyReady before its endless loop. Waiting for it ensures
  // that the key arrives when no further poll will come, so it must take effect without one.
  Command('s', "busy");
  term.Press(TerminalKey::kCtrlBackslash);
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 255);
  ExpectRestored();
}

TEST_F(HostConsole, OutputShowsWhileTheProgramNeverPolls) {
  Start();
  Command('p');
  // Every step shows in turn, not just the last one at the next poll: read back from all that
  // was sent, byte by byte, so that a read that took in several steps at once hides none.
  ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(7) == "count 20"; })) << term.ScreenText();
  PtyTerminal sent;
  // Step 10 lies in the middle, and its text cannot turn up while "count 20" alone is being drawn;
  // "count 2" could, as its beginning.
  EXPECT_TRUE(sent.ReplayUntil(term.Received(), [&] { return sent.RowText(7) == "count 10"; }));
}

TEST_F(HostConsole, SigintIsCtrlBreak) {
  Start();
  kill(term.Pid(), SIGINT);
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 255);
  ExpectRestored();
}

TEST_F(HostConsole, TerminatingSignalsRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    // Each signal ends its probe, so each gets a terminal of its own; the fixture's is not started
    // here.
    PtyTerminal fresh;
    ASSERT_TRUE(fresh.Start({CONSOLE_PROBE})) << fresh.Error();
    ASSERT_TRUE(fresh.WaitForText("probe ready"));
    kill(fresh.Pid(), signal);
    ExitStatus status = fresh.WaitForExit();
    ASSERT_TRUE(status.ended);
    // The process must die of the signal itself, not exit with a code, so that its parent sees the
    // real cause even though the terminal was restored first.
    EXPECT_EQ(status.signal, signal);
    EXPECT_FALSE(fresh.AltScreen()) << "signal " << signal;
    EXPECT_TRUE(fresh.CursorVisible()) << "signal " << signal;
    EXPECT_TRUE(fresh.CookedMode()) << "signal " << signal;
  }
}

TEST_F(HostConsole, NormalEndRestoresTheTerminalAndLeavesStandardOutputAlone) {
  PtyOptions options;
  // Standard output and error are captured apart from the terminal, which shows that the picture
  // does not go through either of them.
  options.captureOutput = true;
  Start(options);
  // Typed directly instead of through Command: the probe ends at once, and the row with the key's
  // number goes away with its screen.
  term.Type("q");
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  ExpectRestored();
  EXPECT_EQ(term.StandardOutput(), "");
  EXPECT_EQ(term.StandardError(), "");
}

TEST_F(HostConsole, RunTimeErrorReportFollowsTheRestore) {
  PtyOptions options;
  options.captureOutput = true;
  Start(options);
  term.Type("e");
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 2);
  ExpectRestored();
  const std::string& report = term.StandardOutput();
  // rfind with position 0 tests for a beginning. The report gives the exit code in three digits,
  // 002 for code 2.
  EXPECT_EQ(report.rfind("Runtime error 002 at ", 0), 0u) << report;
  EXPECT_EQ(report.substr(report.size() - 2), ".\n") << report;
}

TEST_F(HostConsole, ChildProgramGetsTheTerminalBackInCookedMode) {
  Start();
  term.Type("r");
  ASSERT_TRUE(term.WaitForText("child sees a cooked terminal")) << term.ScreenText();
  // The child is still waiting for its line here, so this is the state in which the parent hands
  // the terminal over.
  EXPECT_FALSE(term.AltScreen());
  EXPECT_TRUE(term.CursorVisible());
  // In cooked mode the terminal turns the carriage return into a newline, which completes the
  // child's read. The child takes this key, so the probe does not count it and the "a" below is
  // key 2.
  term.Type("\r");
  ASSERT_TRUE(term.WaitForText("child returned 0")) << term.ScreenText();
  EXPECT_TRUE(term.AltScreen());
  EXPECT_EQ(term.Cell(1, 2).glyph, U'\u2591');  // the picture drawn again
  keysRead = 1;                                 // the "r"
  term.Type("a");
  ExpectKey("97", "a key after the child");
}

TEST_F(HostConsole, SmallTerminalIsClippedWithANoticeUntilItGrows) {
  PtyOptions options;
  options.columns = 60;
  options.rows = 20;
  Start(options);
  EXPECT_TRUE(term.WaitUntil([&] {
    return term.RowText(20).find("is smaller than 80x25") != std::string::npos;
  })) << term.ScreenText();
  EXPECT_EQ(term.Cell(60, 10).glyph, U';');  // code 59, the last column shown
  // Only the last row is given up to the notice; the row above still shows the picture, which is
  // blank there.
  EXPECT_EQ(term.Cell(1, 19).glyph, U' ');
  term.SetSize(80, 25);
  term.Type("a");
  ExpectKey("97", "a key after growing");
  // Column 64 was beyond the 60 columns shown before, so this glyph proves that the clipped part
  // is drawn after growing.
  EXPECT_TRUE(term.WaitUntil([&] { return term.Cell(64, 10).glyph == U'?'; }));  // code 63
  EXPECT_EQ(term.ScreenText().find("smaller than"), std::string::npos) << term.ScreenText();
}

// The notice takes the longest wording that fits, never a cut one, down to 40 columns and
// below.
TEST_F(HostConsole, TheSmallTerminalNoticeIsWholeAtEveryWidth) {
  struct Size {
    int columns, rows;
    std::string notice;
  };
  // Each wording fits its width while the next longer one would not: at 40 columns the 57
  // characters used at 60 are too many, so the 38-character form is taken; at 30 it is the
  // 29-character one.
  const Size sizes[] = {
      {79, 25, "terminal 79x25 is smaller than the 80x25 screen: showing its top-left part"},
      {60, 20, "terminal 60x20 is smaller than 80x25: top-left part shown"},
      {40, 20, "terminal 40x20 < 80x25: top-left shown"},
      {30, 12, "30x12 < 80x25: top-left shown"},
      {16, 10, "16x10 < 80x25"},
  };
  PtyOptions options;
  options.columns = sizes[0].columns;
  options.rows = sizes[0].rows;
  Start(options);
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.notice);
    term.SetSize(size.columns, size.rows);
    term.Type("a");
    ExpectKey("97", "a key after the change of size");
    auto noticeRow = [&] {
      std::string row = term.RowText(size.rows);
      // Drops the padding after the notice. For a blank row find_last_not_of gives npos, and npos
      // + 1 wraps to 0, so the result is empty.
      return row.substr(0, row.find_last_not_of(' ') + 1);
    };
    EXPECT_TRUE(term.WaitUntil([&] { return noticeRow() == size.notice; })) << noticeRow();
  }
}

TEST(HostConsoleWithoutTerminal, SaysSoInOneLineAndFails) {
  DetachedRun run = RunWithoutTerminal({CONSOLE_PROBE});
  ASSERT_TRUE(run.status.ended);
  EXPECT_NE(run.status.code, 0);
  EXPECT_EQ(run.standardOutput, "");
  const std::string& err = run.standardError;
  // Must be an ASSERT: with an empty text, size() - 1 below would wrap around.
  ASSERT_FALSE(err.empty());
  // The first newline is also the last character, so there is exactly one line and it is complete.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_NE(err.find("/dev/tty"), std::string::npos) << err;
}

}  // namespace
