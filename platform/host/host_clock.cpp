// The monotonic clock and the one blocking wait of the host backend (ppoll, never a spin).
#include "platform/host/host_clock.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

// Works in absolute nanoseconds of CLOCK_MONOTONIC, so setting the wall clock neither shortens nor
// stretches a wait. WaitForInputUntil turns such a deadline into the relative timeout that ppoll
// takes, while CheckInput polls the terminal alone and returns at once.
uint64_t MonotonicNowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

WaitResult WaitForInputUntil(int terminalFd, int signalFd, uint64_t deadlineNs) {
  pollfd fds[2] = {{terminalFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
  timespec timeout{};
  timespec* timeoutPointer = nullptr;
  if (deadlineNs != 0) {
    uint64_t now = MonotonicNowNs();
    // This test must precede the subtraction: the values are unsigned, and a deadline already
    // passed would wrap to an enormous wait.
    if (now >= deadlineNs) return WaitResult::kTimedOut;
    uint64_t left = deadlineNs - now;
    timeout.tv_sec = static_cast<time_t>(left / 1000000000ull);
    timeout.tv_nsec = static_cast<long>(left % 1000000000ull);
    timeoutPointer = &timeout;
  }
  int ready = ppoll(fds, signalFd >= 0 ? 2 : 1, timeoutPointer, nullptr);
  if (ready < 0) return errno == EINTR ? WaitResult::kSignal : WaitResult::kTimedOut;
  if (ready == 0) return WaitResult::kTimedOut;
  // The signal goes first when both are ready; unread input stays queued for the next call. Input
  // in turn precedes a hang-up, so the last bytes still get read.
  if (fds[1].revents & POLLIN) return WaitResult::kSignal;
  if (fds[0].revents & POLLIN) return WaitResult::kInput;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::kHangUp;
  return WaitResult::kTimedOut;
}

WaitResult CheckInput(int terminalFd) {
  pollfd fd{terminalFd, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return WaitResult::kTimedOut;
  if (fd.revents & POLLIN) return WaitResult::kInput;
  if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::kHangUp;
  return WaitResult::kTimedOut;
}
