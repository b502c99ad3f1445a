// The pseudo-terminal harness itself, on a shell script: what it reads back from the
// terminal, the captured output, the answer to a terminal query and the exit status.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/pty_terminal.h"

namespace {

TEST(PtyTerminal, ReadsCellsAnswersQueriesAndCapturesOutput) {
  const char* script =
      "stty -echo -icanon </dev/tty;"
      "printf '\\033[38;2;1;2;3;48;2;4;5;6;5mA\\033[0m\\342\\226\\221' >/dev/tty;"
      "printf '\\033[3;5H\\033[6n' >/dev/tty;"
      "head -c 6 </dev/tty; echo err >&2; exit 3";
  PtyTerminal term;
  PtyOptions options;
  options.captureOutput = true;
  ASSERT_TRUE(term.Start({"/bin/sh", "-c", script}, options)) << term.Error();
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 3);
  TerminalCell a = term.Cell(1, 1);
  EXPECT_EQ(a.glyph, U'A');
  EXPECT_EQ(a.foreground, (Rgb{1, 2, 3}));
  EXPECT_EQ(a.background, (Rgb{4, 5, 6}));
  EXPECT_TRUE(a.blink);
  EXPECT_EQ(term.Cell(2, 1).glyph, U'\u2591');
  EXPECT_FALSE(term.Cell(2, 1).blink);
  EXPECT_EQ(term.RowText(1), "A\u2591");
  EXPECT_EQ(term.CursorColumn(), 5);
  EXPECT_EQ(term.CursorRow(), 3);
  EXPECT_EQ(term.StandardOutput(), "\x1b[3;5R");  // the terminal's answer, read by the script
  EXPECT_EQ(term.StandardError(), "err\n");
}

TEST(PtyTerminal, ReportsTheSignalThatEndedTheProgram) {
  PtyTerminal term;
  ASSERT_TRUE(term.Start({"/bin/sh", "-c", "kill -TERM $$"})) << term.Error();
  ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(status.signal, SIGTERM);
}

TEST(PtyTerminal, StartFailsForAMissingProgram) {
  PtyTerminal term;
  EXPECT_FALSE(term.Start({"/no/such/program"}));
  EXPECT_NE(term.Error().find("/no/such/program"), std::string::npos) << term.Error();
}

}  // namespace
