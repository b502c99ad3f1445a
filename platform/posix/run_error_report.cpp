// The run-time error report on the host: it goes to a host shell or log, not to the
// emulated screen, so it follows the restored terminal and ends with the host's line break.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/backend.h"
#include "platform/pc/machine.h"
#include "platform/posix/file_buffers.h"

void StartReport() {
  // What was written before the failure reaches the disk; a second failure there changes
  // nothing about the first one's report.
  CallSite ignored{"", 0};
  FlushAllBuffers(ignored);
  EraseScratchFiles();
  BackendBeforeExit();  // the terminal is restored first, so the report stays visible
  std::fflush(stdout);
}

void WriteReport(const char* chars, uint16_t count) {
  for (uint16_t done = 0; done < count;) {
    ssize_t n = write(STDOUT_FILENO, chars + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done = static_cast<uint16_t>(done + n);
  }
}

void EndReport(uint8_t code) {
  WriteReport("\n", 1);
  _exit(code);
}
