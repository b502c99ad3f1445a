// The streams are opened first in main, before anything else is, so that the lowest free
// numbers are the closed streams' own; the standard output is flushed last.
#include "tools/common/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {  // only if a lower number was closed meanwhile
      const bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

int FinishStandardOutput(const char* program, int exitCode, int failureCode) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return exitCode;
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", program, error ? ": " : "",
               error ? std::strerror(error) : "");
  return exitCode == 0 ? failureCode : exitCode;
}
