// The pseudo-terminal harness: forkpty for the program, libvterm (with its screen layer
// and alternate screen) for what it draws, libvterm's key encoder for what the test types.
#include "tests/support/pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>

#include "platform/charset/cp437.h"

// Runs a program under a pseudo-terminal and keeps an emulated screen of what it writes. Start
// creates the screen, forks the child and learns over a pipe whether exec worked. After that,
// bytes move when the test calls in: ReadAvailable polls the master and the capture pipes, Feed
// records the master's bytes and passes them to libvterm, and the getters read libvterm's state.
// Type and Press send input the other way. The waits alternate this reading with Reap, which
// collects the exit status. Replay feeds recorded output with no child; it or Start must come
// first, since they create the screen.
extern char** environ;

namespace {

// The longest single sleep in a wait, so conditions, deadlines and the child's exit are looked at
// again about every 10 ms.
constexpr int kPollSliceMs = 10;

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* terminal = static_cast<PtyTerminal*>(user);
  // The property's type tells which member of the value union is valid. Strings, such as a window
  // title, are ignored.
  switch (vterm_get_prop_type(prop)) {
    case VTERM_VALUETYPE_BOOL:
      terminal->NoteProperty(prop, value->boolean);
      break;
    case VTERM_VALUETYPE_INT:
      terminal->NoteProperty(prop, value->number);
      break;
    default:
      break;
  }
  return 1;
}

// The slots are positional: the fourth is settermprop, so SetTermProp must stay there.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, SetTermProp, nullptr, nullptr, nullptr, nullptr,
};

void WriteToMaster(const char* bytes, size_t count, void* user) {
  // The user pointer is the address of master_, not its value, because OpenScreen registers it
  // before forkpty has set the descriptor. During a replay it is still -1, and answers to queries
  // are dropped.
  int fd = *static_cast<int*>(user);
  while (count > 0 && fd >= 0) {
    ssize_t n = write(fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      // The master is non-blocking, so a full input queue gives EAGAIN; wait briefly for room and
      // then write the rest.
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, kPollSliceMs);
    } else {
      return;
    }
  }
}

// The colour is taken by value because libvterm converts it in place, from an indexed or default
// colour to RGB.
Rgb ToRgb(const VTermScreen* screen, VTermColor colour) {
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// Exit code 3 gives {true, 3, 0}; death by SIGKILL gives {true, -1, 9}.
ExitStatus StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return ExitStatus{true, WEXITSTATUS(waitStatus), 0};
  if (WIFSIGNALED(waitStatus)) return ExitStatus{true, -1, WTERMSIG(waitStatus)};
  return ExitStatus{false, -1, 0};
}

// environ with TERM set and the extra entries added, each replacing one of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<std::string> overrides = {"TERM=xterm-256color"};
  overrides.insert(overrides.end(), extra.begin(), extra.end());
  for (const std::string& entry : overrides) {
    // The name keeps its '=', so "TERM=" replaces TERM but leaves TERMINFO alone. The extra
    // entries come after the default, so a TERM among them wins.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    env.push_back(entry);
  }
  return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged until exec. The closing null is what exec needs to find the end.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what a non-blocking fd has; false once it reached its end (or failed).
bool ReadInto(int fd, std::string& out) {
  // The descriptor must be non-blocking, or the loop would hang once the data ran out. Bytes read
  // before the end stay in the output even when the result is false.
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // 0: end; EIO: the terminal's other side has closed
  }
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  // The -1 makes a second close do nothing and takes the descriptor out of later polls.
  fd = -1;
}

}  // namespace

PtyTerminal::PtyTerminal() = default;

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !status_.ended) {
    // SIGKILL cannot be caught, so the blocking Reap that follows returns and leaves no zombie.
    kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseFd(master_);
  CloseFd(stdoutPipe_);
  CloseFd(stderrPipe_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::OpenScreen(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  VTermColor foreground, background;
  vterm_color_rgb(&foreground, 229, 229, 229);
  vterm_color_rgb(&background, 0, 0, 0);
  vterm_state_set_default_colors(vterm_obtain_state(vterm_), &foreground, &background);
  // The reset comes after the callbacks and default colours are set, so the screen starts with
  // those colours and the initial properties reach NoteProperty.
  vterm_screen_reset(screen_, 1);
  // Answers to terminal queries and the keys the test presses go to the program.
  vterm_output_set_callback(vterm_, WriteToMaster, &master_);
}

void PtyTerminal::Replay(const std::string& output, int columns, int rows) {
  if (vterm_ == nullptr) OpenScreen(columns, rows);
  Feed(output.data(), output.size());
}

bool PtyTerminal::ReplayUntil(const std::string& output, const std::function<bool()>& condition,
                              const std::string& frameEnd, int columns, int rows) {
  if (vterm_ == nullptr) OpenScreen(columns, rows);
  if (condition()) return true;
  for (size_t at = 0; at < output.size();) {
    // With "|" as the frame end, "ab|cd|e" is fed as "ab|", "cd|" and "e". With no frame end,
    // found equals at and the max makes the piece one byte long, so the loop always advances.
    const size_t found = frameEnd.empty() ? at : output.find(frameEnd, at);
    const size_t end =
        found == std::string::npos ? output.size() : found + std::max<size_t>(frameEnd.size(), 1);
    Feed(output.data() + at, end - at);
    at = end;
    if (condition()) return true;
  }
  return false;
}

bool PtyTerminal::Start(const std::vector<std::string>& argv, const PtyOptions& options) {
  if (pid_ > 0 || argv.empty()) {
    error_ = pid_ > 0 ? "already started" : "no program";
    return false;
  }
  // This also sets columns_ and rows_, which the window size below is taken from.
  OpenScreen(options.columns, options.rows);

  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, report[2] = {-1, -1};
  if (options.captureOutput && (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)) {
    error_ = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // The report pipe tells a failed exec from a program that started. Its write end is
  // close-on-exec: a successful exec closes it and the parent reads 0 bytes, while a failure sends
  // errno through it.
  if (pipe2(report, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + strerror(errno);
    return false;
  }
  // The copies and pointer arrays are built before the fork, leaving the child little to do
  // besides system calls.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(options.environment);
  std::vector<char*> argPointers = PointersTo(args);
  std::vector<char*> envPointers = PointersTo(env);

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    error_ = std::string("forkpty: ") + strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    if (options.captureOutput) {
      // dup2 clears close-on-exec on the new descriptor, so these two survive exec while the
      // original pipe ends close. Standard input stays on the terminal.
      dup2(outPipe[1], STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
    }
    int failure = 0;
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
      failure = errno;
    if (failure == 0) {
      execve(argPointers[0], argPointers.data(), envPointers.data());
      failure = errno;
    }
    [[maybe_unused]] ssize_t n = write(report[1], &failure, sizeof failure);
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // process.
    _exit(127);
  }
  // The parent's own write end must go first, or the read below would never see the end of the
  // pipe.
  close(report[1]);
  if (options.captureOutput) {
    close(outPipe[1]);
    close(errPipe[1]);
    stdoutPipe_ = outPipe[0];
    stderrPipe_ = errPipe[0];
    SetNonBlocking(stdoutPipe_);
    SetNonBlocking(stderrPipe_);
  }
  SetNonBlocking(master_);
  masterOpen_ = true;
  int failure = 0;
  ssize_t n;
  do n = read(report[0], &failure, sizeof failure);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == sizeof failure) {
    error_ = "cannot start " + argv[0] + ": " + strerror(failure);
    // The child is already on its way out with 127, so this wait is short. pid_ stays set, and a
    // second Start on this object is refused.
    Reap(true);
    return false;
  }
  return true;
}

// Returns early, without an error, when the program's side has closed; ReadAvailable can find that
// out in the middle of the loop.
void PtyTerminal::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && masterOpen_) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      ReadAvailable(kPollSliceMs);  // the program may be waiting for us to read
    } else {
      return;
    }
  }
}

void PtyTerminal::Press(TerminalKey key) {
  // Indexed by TerminalKey, so the order must match the enum from kEnter to kPgDn.
  static const VTermKey kKeys[] = {
      VTERM_KEY_ENTER, VTERM_KEY_ESCAPE, VTERM_KEY_TAB,    VTERM_KEY_BACKSPACE, VTERM_KEY_UP,
      VTERM_KEY_DOWN,  VTERM_KEY_LEFT,   VTERM_KEY_RIGHT,  VTERM_KEY_HOME,      VTERM_KEY_END,
      VTERM_KEY_INS,   VTERM_KEY_DEL,    VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN,
  };
  const int index = static_cast<int>(key);
  if (key == TerminalKey::kCtrlBackslash) {
    // Control characters go out as raw bytes; whether they become signals is up to the terminal's
    // current modes.
    Type("\x1c");
  } else if (key == TerminalKey::kCtrlC) {
    Type("\x03");
  } else if (key >= TerminalKey::kF1 && key <= TerminalKey::kF12) {
    // kF3 lies two after kF1, so n is 3.
    const int n = index - static_cast<int>(TerminalKey::kF1) + 1;
    vterm_keyboard_key(vterm_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
  } else {
    // libvterm encodes the key for the modes the program has set, as with application cursor keys,
    // and sends it through WriteToMaster.
    vterm_keyboard_key(vterm_, kKeys[index], VTERM_MOD_NONE);
  }
}

void PtyTerminal::Feed(const char* bytes, size_t count) {
  received_.append(bytes, count);
  vterm_input_write(vterm_, bytes, count);
}

// True means some descriptor was ready, which includes reaching its end; false means the time
// passed with nothing to read.
bool PtyTerminal::ReadAvailable(int timeoutMs) {
  pollfd fds[3];
  int count = 0;
  // A closed master is left out although its descriptor is still open: its hang-up would make poll
  // return at once, and Pump would never finish.
  for (int fd : {masterOpen_ ? master_ : -1, stdoutPipe_, stderrPipe_})
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  if (count == 0) {
    poll(nullptr, 0, timeoutMs);  // nothing left to read: just let the time pass
    return false;
  }
  if (poll(fds, count, timeoutMs) <= 0) return false;
  std::string bytes;
  // The master stays open once the program's side has closed: its modes can still be read.
  if (masterOpen_ && !ReadInto(master_, bytes)) masterOpen_ = false;
  if (!bytes.empty()) Feed(bytes.data(), bytes.size());
  DrainPipes();
  return true;
}

void PtyTerminal::DrainPipes() {
  if (stdoutPipe_ >= 0 && !ReadInto(stdoutPipe_, stdout_)) CloseFd(stdoutPipe_);
  if (stderrPipe_ >= 0 && !ReadInto(stderrPipe_, stderr_)) CloseFd(stderrPipe_);
}

void PtyTerminal::Pump() {
  while (ReadAvailable(0)) {
  }
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Pump();
    // The condition is tested before the deadline, so even a zero timeout gets one look at the
    // current screen.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    if (!ReadAvailable(kPollSliceMs)) {
      // Nothing more will come once the program has ended and its output is read.
      Reap(false);
      // Both are needed: output may remain after the exit, and another process may still hold the
      // terminal open.
      if (status_.ended && !masterOpen_) {
        Pump();
        return condition();
      }
    }
  }
}

bool PtyTerminal::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  // Rows are joined by "\n", so text that wraps onto the next row is not found.
  return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

ExitStatus PtyTerminal::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_.ended && Clock::now() < deadline) {
    // Reading goes on during the wait because a program blocked on a full terminal could never
    // exit.
    ReadAvailable(kPollSliceMs);
    Reap(false);
  }
  // The exit closed the terminal's slave side: what is left in it can still be read.
  Pump();
  return status_;
}

void PtyTerminal::Reap(bool block) {
  // Once collected, the pid may belong to another process, so it is not waited for again.
  if (pid_ <= 0 || status_.ended) return;
  int waitStatus = 0;
  pid_t r;
  do r = waitpid(pid_, &waitStatus, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  // With WNOHANG a running child gives 0, which leaves status_ as it was.
  if (r == pid_) status_ = StatusOf(waitStatus);
}

TerminalCell PtyTerminal::Cell(int column, int row) const {
  VTermScreenCell cell{};
  TerminalCell result{' ', {0, 0, 0}, {0, 0, 0}, false, false, false};
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return result;
  // VTermPos is row first and counts from 0: column 80, row 25 becomes {24, 79}. Positions off the
  // screen have already returned a black blank.
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return result;
  result.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.foreground = ToRgb(screen_, cell.fg);
  result.background = ToRgb(screen_, cell.bg);
  result.blink = cell.attrs.blink;
  result.bold = cell.attrs.bold;
  result.reverse = cell.attrs.reverse;
  return result;
}

std::string PtyTerminal::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(text, cell.chars[i]);
    // A wide glyph also covers the next cell; with width 2 this adds 1 and the loop another 1, so
    // that cell adds no extra blank.
    if (cell.width > 1) column += cell.width - 1;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) text += '\n';
    text += RowText(row);
  }
  return text;
}

int PtyTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int PtyTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

void PtyTerminal::SetSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // A replay has no master, and then just the emulated screen is resized.
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyTerminal::CookedMode() const {
  // Mode requests on a pty master act on the program's side.
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

void PtyTerminal::NoteProperty(int property, int value) {
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      cursorVisible_ = value != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      cursorBlink_ = value != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      cursorShape_ = value;
      break;
    case VTERM_PROP_ALTSCREEN:
      altScreen_ = value != 0;
      break;
    default:
      break;
  }
}

DetachedRun RunWithoutTerminal(const std::vector<std::string>& argv,
                               std::chrono::milliseconds timeout) {
  // Returned as it is, with ended false and no output, when the run cannot be set up.
  DetachedRun run{{false, -1, 0}, {}, {}};
  int outPipe[2], errPipe[2];
  if (argv.empty() || pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return run;
  }
  std::vector<std::string> args = argv;
  std::vector<char*> argPointers = PointersTo(args);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    execv(argPointers[0], argPointers.data());
    // A failed exec shows up as exit code 127, with no separate report as in Start.
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  SetNonBlocking(outPipe[0]);
  SetNonBlocking(errPipe[0]);
  int out = outPipe[0], err = errPipe[0];
  const auto deadline = Clock::now() + timeout;
  while ((out >= 0 || err >= 0) && Clock::now() < deadline) {
    // poll skips negative descriptors, so a pipe that has closed drops out here. Reading both
    // together keeps the program from blocking on one full pipe while the other is being read.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    poll(fds, 2, kPollSliceMs);
    if (out >= 0 && !ReadInto(out, run.standardOutput)) CloseFd(out);
    if (err >= 0 && !ReadInto(err, run.standardError)) CloseFd(err);
  }
  CloseFd(out);
  CloseFd(err);
  int waitStatus = 0;
  if (pid > 0) {
    // Past the deadline the program is killed, so the blocking wait below can end.
    if (Clock::now() >= deadline) kill(pid, SIGKILL);
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    run.status = StatusOf(waitStatus);
  }
  return run;
}
