// The emulated PC's hooks on the host: the terminal as screen and keyboard, the monotonic
// clock for the retrace, and handing the terminal to child programs.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "platform/host/host_clock.h"
#include "platform/host/host_console.h"
#include "platform/host/host_signals.h"
#include "platform/host/host_tty.h"
#include "platform/host/key_decoder.h"
#include "platform/host/screen_presenter.h"
#include "platform/host/start_directory.h"
#include "platform/pc/display.h"
#include "platform/pc/machine.h"
#include "platform/posix/file_buffers.h"
#include "platform/process.h"

namespace {

// A poll that finds no key this soon after an earlier one that found none is part of a
// waiting loop; it then waits this long for input, so such a loop does not spin a core.
constexpr uint64_t kBusyPollGapNs = 2'000'000;
constexpr uint64_t kBusyPollWaitNs = 1'000'000;
// Keys decoded but not yet taken; reading stops while they do not fit.
constexpr size_t kPendingKeysMax = 256;
constexpr size_t kReadChunk = 64;

enum class ConsoleState { kClosed, kActive, kSuspended, kEnded };

ConsoleState state = ConsoleState::kClosed;
KeyDecoder decoder;
std::deque<HostKey> pendingKeys;
ScreenPresenter presenter;
std::string frame;
uint64_t lastEmptyPollNs = 0;
// How far the emulated clock runs behind the monotonic clock: the time by which sleeps
// overshot their end. A wait for the retrace (2 of 449 scan lines, 64 us) would otherwise
// wake after it was over, as often as not.
uint64_t clockLagNs = 0;

void RestoreAtExit() {
  ReleaseTty();
}

[[noreturn]] void EndOnLostTerminal() {
  // Files written so far reach the disk as they would if the program went on.
  CallSite ignored{};
  FlushAllBuffers(ignored);
  ReleaseTty();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(129);
}

void StartConsole() {
  TakeOverTty();
  InstallHostSignals();
  atexit(RestoreAtExit);
  presenter.Invalidate(QueryTtySize());
  state = ConsoleState::kActive;
}

// Hooks can run before the console start (or without it): start then, and end the
// same way the check would when there is no terminal.
bool EnsureActive() {
  if (state == ConsoleState::kClosed && !HostConsoleAvailable()) exit(1);
  return state == ConsoleState::kActive;
}

uint64_t lastPresentNs = 0;

// Continued after a stop: the terminal is taken back once this program is in the
// foreground again (continued in the background, it would stop at once for touching it).
bool awaitingForeground = false;

void ReclaimAfterStop() {
  if (TakeReclaimNoted()) awaitingForeground = true;
  if (!awaitingForeground || tcgetpgrp(TtyFd()) != getpgrp()) return;
  awaitingForeground = false;
  TakeOverTty();
  presenter.Invalidate(QueryTtySize());
}

void PresentFrame() {
  ReclaimAfterStop();
  if (awaitingForeground) return;
  if (TakeResizeNoted()) presenter.Invalidate(QueryTtySize());
  frame.clear();
  presenter.Present(ThePc.screen, ThePc.dac, frame);
  if (!frame.empty()) WriteTty(frame);
  lastPresentNs = MonotonicNowNs();
}

// Decoded keys into the BIOS buffer while it has room; a break is noted at once.
void MoveKeysToBios() {
  while (!pendingKeys.empty()) {
    const HostKey key = pendingKeys.front();
    if (key.isBreak) {
      ThePc.keyboard.breakNoted = true;
    } else if (!PushKey(ThePc.keyboard, key.ascii, key.scan)) {
      return;
    }
    pendingKeys.pop_front();
  }
}

// Reads whatever the terminal has (without blocking) and decodes it.
void TakeInput() {
  DrainSignalWakeFd();
  uint8_t bytes[kReadChunk];
  while (pendingKeys.size() + kReadChunk <= kPendingKeysMax) {
    WaitResult ready = CheckInput(TtyFd());
    if (ready == WaitResult::kHangUp) EndOnLostTerminal();
    if (ready != WaitResult::kInput) break;
    ssize_t n = read(TtyFd(), bytes, sizeof bytes);
    // Nothing after all (a hang-up shows in the next check instead).
    if (n == 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) break;
    if (n < 0) EndOnLostTerminal();
    decoder.Feed(bytes, static_cast<size_t>(n), MonotonicNowNs(), pendingKeys);
  }
  decoder.Expire(MonotonicNowNs(), pendingKeys);
  MoveKeysToBios();
}

bool KeyOrBreak() {
  return KeyOrBreakWaiting(ThePc.keyboard);
}

// The earlier of a deadline and the moment a lone Esc counts as a key (0: none).
uint64_t WakeDeadline(uint64_t deadlineNs) {
  uint64_t escape = decoder.DeadlineNs();
  if (escape == 0) return deadlineNs;
  if (deadlineNs == 0) return escape;
  return escape < deadlineNs ? escape : deadlineNs;
}

void WaitForTerminal(uint64_t deadlineNs) {
  if (WaitForInputUntil(TtyFd(), SignalWakeFd(), WakeDeadline(deadlineNs)) == WaitResult::kHangUp)
    EndOnLostTerminal();
}

}  // namespace

bool HostConsoleAvailable() {
  if (state != ConsoleState::kClosed) return true;
  std::string reason;
  if (!OpenTty(reason)) {
    fprintf(stderr, "%s: needs a terminal, but /dev/tty cannot be opened (%s)\n",
            program_invocation_short_name, reason.c_str());
    return false;
  }
  StartConsole();  // the machine itself was powered on before main
  return true;
}

void BackendConsoleStart() {
  HoldStartDirectory();
  if (!HostConsoleAvailable()) exit(1);
}

uint64_t BackendNowNs() {
  return MonotonicNowNs() - clockLagNs;
}

void BackendIdleUntil(uint64_t ns) {
  if (!EnsureActive()) return;
  PresentFrame();
  if (BackendNowNs() >= ns) return;
  for (;;) {
    TakeInput();
    const uint64_t now = BackendNowNs();
    if (now >= ns) {
      clockLagNs += now - ns;  // the clock reads ns now, never less than before the wait
      return;
    }
    WaitForTerminal(ns + clockLagNs);
  }
}

void BackendPoll() {
  if (!EnsureActive()) return;
  PresentFrame();
  TakeInput();
  if (KeyOrBreak()) return;
  const uint64_t now = MonotonicNowNs();
  if (lastEmptyPollNs != 0 && now - lastEmptyPollNs < kBusyPollGapNs) {
    WaitForTerminal(now + kBusyPollWaitNs);
    TakeInput();
  }
  lastEmptyPollNs = MonotonicNowNs();
}

void BackendScreenWritten() {
  if (state != ConsoleState::kActive) return;
  if (MonotonicNowNs() - lastPresentNs >= kFrameNs) PresentFrame();
}

void BackendWaitForKey() {
  if (!EnsureActive()) return;
  for (;;) {
    PresentFrame();
    TakeInput();
    if (KeyOrBreak()) return;
    WaitForTerminal(0);
  }
}

void BackendBeforeExit() {
  if (state == ConsoleState::kActive) PresentFrame();
  ReleaseTty();
  state = ConsoleState::kEnded;
}

void BackendSuspend() {
  if (state != ConsoleState::kActive) return;
  PresentFrame();
  ReleaseTty();
  SetBreakKeysIgnored(true);
  state = ConsoleState::kSuspended;
}

void BackendResume() {
  if (state != ConsoleState::kSuspended) return;
  SetBreakKeysIgnored(false);
  TakeOverTty();
  presenter.Invalidate(QueryTtySize());
  state = ConsoleState::kActive;
}

const char* BackendDriveRoot() {
  return "";
}

Text OwnExecutablePath() {
  // Drive C: is the host's root, so this names the running file.
  Text path;
  Assign(path, Lit("C:\\PROC\\SELF\\EXE"));
  return path;
}
