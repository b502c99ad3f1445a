// Signal handlers of the host terminal backend. They only set flags, wake the waiting
// loop through a pipe, or restore the terminal and end: all async-signal-safe.
#include "platform/host/host_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/files/backend.h"
#include "platform/host/host_tty.h"
#include "platform/pc/machine.h"

namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizeNoted = 0;
volatile sig_atomic_t breakKeysIgnored = 0;
volatile sig_atomic_t reclaimTerminal = 0;

void Wake() {
  if (wakePipe[1] < 0) return;
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

void OnBreak(int) {
  if (breakKeysIgnored) return;
  // The console looks at this flag at its next write or key read, as DOS does after the
  // BIOS break handler ran; a plain store is what that handler does too.
  ThePc.keyboard.breakNoted = true;
  Wake();
}

void OnResize(int) {
  resizeNoted = 1;
  Wake();
}

// A stop leaves the terminal as the shell wants it back, the way any full-screen program
// does; SIGSTOP stops even where SIGTSTP would be dropped (a process group without a shell
// above it). Once continued, the waiting loop takes the terminal over again and redraws.
void OnStop(int) {
  int saved = errno;
  if (TtyTakenOver()) {
    ReleaseTty();
    reclaimTerminal = 1;
  }
  raise(SIGSTOP);
  resizeNoted = 1;  // the whole screen is drawn again
  Wake();
  errno = saved;
}

// The handler runs once (SA_RESETHAND); raising the signal again ends the process by it.
void OnFatal(int signal) {
  ReleaseTty();
  raise(signal);
}

// The run is ended from outside: its scratch files go first, as on a run-time error.
void OnTerminate(int signal) {
  EraseScratchFiles();
  OnFatal(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallHostSignals() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  Install(SIGINT, OnBreak, SA_RESTART);
  Install(SIGQUIT, OnBreak, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  // A file-size limit (ulimit -f) makes the write fail, as a full disk does: 101.
  signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGTERM, SIGHUP}) Install(signal, OnTerminate, SA_RESETHAND | SA_NODEFER);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Install(signal, OnFatal, SA_RESETHAND | SA_NODEFER);
}

int SignalWakeFd() {
  return wakePipe[0];
}

void DrainSignalWakeFd() {
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool TakeReclaimNoted() {
  if (!reclaimTerminal) return false;
  reclaimTerminal = 0;
  return true;
}

bool TakeResizeNoted() {
  if (!resizeNoted) return false;
  resizeNoted = 0;
  return true;
}

void SetBreakKeysIgnored(bool ignored) {
  breakKeysIgnored = ignored ? 1 : 0;
}
