// The I/O checking switch and the run-time error report that ends a failed program.
#include "platform/io_check.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/pc/machine.h"
#include "platform/posix/file_buffers.h"

namespace {
bool ioChecking = true;
uint16_t pendingIoError = kIoOk;
}  // namespace

void SetIoChecking(bool on) {
  ioChecking = on;
}

uint16_t TakeIoError() {
  uint16_t code = pendingIoError;
  pendingIoError = kIoOk;
  return code;
}

void IoFailed(uint16_t code, CallSite at) {
  if (ioChecking) RunError(code, at);
  pendingIoError = code;
}

// The host's own line break ends the report: it goes to a host shell or log, not to the
// emulated screen.
void RunError(uint16_t code, CallSite at) {
  // What was written before the failure reaches the disk; a second failure there changes
  // nothing about the first one's report.
  CallSite ignored{"", 0};
  FlushAllBuffers(ignored);
  BackendBeforeExit();  // the terminal is restored first, so the report stays visible
  char report[512];
  int length = std::snprintf(report, sizeof report, "Runtime error %03u at %s:%u.\n",
                             static_cast<unsigned>(code), at.file, static_cast<unsigned>(at.line));
  if (length < 0) length = 0;
  if (length >= static_cast<int>(sizeof report)) length = sizeof report - 1;
  std::fflush(stdout);
  for (int done = 0; done < length;) {
    ssize_t n = write(STDOUT_FILENO, report + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  _exit(code);
}
