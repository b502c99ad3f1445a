// A program run in a new pseudo-terminal, its output read back through libvterm: the test
// types keys and reads cells, colours, the cursor and the exit status as a user would see them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct Rgb {
  uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// One cell as the terminal shows it.
struct TerminalCell {
  char32_t glyph;  // first code point; ' ' for an empty cell
  Rgb foreground;
  Rgb background;
  bool blink;
  bool bold;
  bool reverse;
};

// Keys with a terminal encoding of their own, sent the way an xterm-compatible terminal
// sends them (libvterm's own key encoder).
enum class TerminalKey {
  kEnter,
  kEsc,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kIns,
  kDel,
  kPgUp,
  kPgDn,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kCtrlBackslash,
  kCtrlC,
};

struct ExitStatus {
  bool ended;  // false: still running when the wait gave up
  int code;    // exit code, or -1 when a signal ended it
  int signal;  // the signal, or 0
};

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  // Standard output and error through pipes of their own instead of the terminal.
  bool captureOutput = false;
  // Extra "NAME=value" entries for the child's environment (TERM is xterm-256color).
  std::vector<std::string> environment;
  std::string workingDirectory;  // empty: this process's
};

using Clock = std::chrono::steady_clock;
// How long a wait may take before the test gives up: far longer than any step takes, even on
// a machine busy with other builds, since a wait ends as soon as its condition holds.
constexpr std::chrono::milliseconds kDefaultWait{60000};

class PtyTerminal {
 public:
  PtyTerminal();
  ~PtyTerminal();  // a child still running is killed
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts argv[0] (a path) as the session leader of a new terminal. False with Error().
  bool Start(const std::vector<std::string>& argv, const PtyOptions& options = {});
  // Shows output recorded earlier (e.g. a prefix of another run's Received()), with no
  // program: the screen as it stood at that point, before later frames changed it.
  void Replay(const std::string& output, int columns = 80, int rows = 25);
  // Shows such output piece by piece until the condition holds; false when it never did. A
  // piece is a byte, or runs to the end of each frameEnd given: every state the program drew
  // is met, however its output was split into reads.
  bool ReplayUntil(const std::string& output, const std::function<bool()>& condition,
                   const std::string& frameEnd = "", int columns = 80, int rows = 25);
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }

  void Type(const std::string& bytes);  // raw bytes, e.g. UTF-8 text
  void Press(TerminalKey key);

  // Reads what the program wrote so far into the terminal, without waiting.
  void Pump();
  // Pumps until the condition holds; false on timeout.
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = kDefaultWait);
  // Waits until the text (UTF-8) appears anywhere on the screen.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = kDefaultWait);
  // Waits for the program to end, reading its last output.
  ExitStatus WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);

  // Cells, rows and the cursor count from 1, like the PC screen: (column, row).
  TerminalCell Cell(int column, int row) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks removed
  std::string ScreenText() const;      // every row, joined by "\n"
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool CursorBlinks() const { return cursorBlink_; }
  bool AltScreen() const { return altScreen_; }
  // The terminal's line discipline has line editing and echo on (as a shell leaves it).
  bool CookedMode() const;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Resizes the terminal; the program gets SIGWINCH.
  void SetSize(int columns, int rows);

  // Everything the program has written to the terminal so far, byte count and raw bytes.
  size_t BytesReceived() const { return received_.size(); }
  const std::string& Received() const { return received_; }
  // Captured standard output and error (PtyOptions::captureOutput).
  const std::string& StandardOutput() const { return stdout_; }
  const std::string& StandardError() const { return stderr_; }

  // Property callback target; not for tests.
  void NoteProperty(int property, int value);

 private:
  void OpenScreen(int columns, int rows);
  void Feed(const char* bytes, size_t count);
  bool ReadAvailable(int timeoutMs);
  void DrainPipes();
  void Reap(bool block);

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  bool masterOpen_ = false;  // false once the program's side of the terminal has closed
  int stdoutPipe_ = -1;
  int stderrPipe_ = -1;
  pid_t pid_ = -1;
  ExitStatus status_{false, -1, 0};
  int columns_ = 80;
  int rows_ = 25;
  bool cursorVisible_ = true;
  bool cursorBlink_ = false;
  int cursorShape_ = 1;
  bool altScreen_ = false;
  std::string received_;
  std::string stdout_;
  std::string stderr_;
  std::string error_;
};

// Runs a program with no controlling terminal at all (a new session, stdin from /dev/null),
// as under cron or a pipe-only CI step.
struct DetachedRun {
  ExitStatus status;
  std::string standardOutput;
  std::string standardError;
};
DetachedRun RunWithoutTerminal(const std::vector<std::string>& argv,
                               std::chrono::milliseconds timeout = kDefaultWait);
