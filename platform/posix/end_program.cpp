// Ending the process with an exit code, after the files' held-back bytes are written and the
// backend has handed back the terminal.
#include <unistd.h>

#include <cstdio>

#include "platform/io_check.h"
#include "platform/pc/machine.h"
#include "platform/posix/file_buffers.h"
#include "platform/process.h"

void EndProgram(uint8_t code) {
  // Bytes a write held back failing now is that write failing: its report, not this code.
  CallSite failedAt{"", 0};
  uint16_t failed = FlushAllBuffers(failedAt);
  if (failed != kIoOk) RunError(failed, failedAt);
  BackendBeforeExit();
  std::fflush(stdout);
  _exit(code);
}
