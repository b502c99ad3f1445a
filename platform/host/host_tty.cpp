// The controlling terminal: raw mode with Ctrl-\ left as the one signal key, the
// alternate screen, and a restore that is safe to run from a signal handler.
#include "platform/host/host_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int ttyFd = -1;
termios savedModes;
volatile sig_atomic_t takenOver = 0;

// Alternate screen (saving the cursor), no automatic wrap, cleared.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[H";
// Default colours and cursor shape, cursor shown, wrap back on, main screen back.
constexpr char kLeaveSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

void WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(ttyFd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{ttyFd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone
    }
  }
}

}  // namespace

bool OpenTty(std::string& reason) {
  if (ttyFd >= 0) return true;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = strerror(errno);
    return false;
  }
  ttyFd = fd;
  return true;
}

int TtyFd() {
  return ttyFd;
}

void TakeOverTty() {
  if (ttyFd < 0 || takenOver) return;
  if (tcgetattr(ttyFd, &savedModes) != 0) return;
  termios raw = savedModes;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_cflag |= CS8;
  // ISIG stays on for one key only: Ctrl-\ raises SIGQUIT at once, even while the program
  // is busy writing files, as Ctrl-Break interrupts a PC. Ctrl-C and Ctrl-Z become keys.
  // NOFLSH: the break must not throw away what the terminal still owes us, or output we
  // already counted as shown.
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = 0x1C;
  // Reads never wait: input that poll announced may be gone by the time we read.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(ttyFd, TCSADRAIN, &raw);
  takenOver = 1;
  WriteAll(kEnterSequence, sizeof kEnterSequence - 1);
}

void ReleaseTty() {
  if (!takenOver) return;
  takenOver = 0;
  WriteAll(kLeaveSequence, sizeof kLeaveSequence - 1);
  tcsetattr(ttyFd, TCSADRAIN, &savedModes);
}

bool TtyTakenOver() {
  return takenOver != 0;
}

TerminalSize QueryTtySize() {
  winsize ws{};
  if (ttyFd < 0 || ioctl(ttyFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return TerminalSize{80, 25};
  return TerminalSize{ws.ws_col, ws.ws_row};
}

void WriteTty(const std::string& bytes) {
  if (ttyFd >= 0) WriteAll(bytes.data(), bytes.size());
}
