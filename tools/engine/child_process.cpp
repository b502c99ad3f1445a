// Both pipes are read to their end before the child is waited for, so a child that writes
// much to either never blocks.
#include "tools/engine/child_process.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/system/pipe_reading.h"
#include "tools/common/signal_cleanup.h"

Result<ChildEnd> RunChildProcess(const std::string& what, const std::function<void(int)>& body,
                                 const std::function<void(std::string_view)>& onRecords) {
  int records[2], report[2];
  if (pipe(records) != 0) return Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (pipe(report) != 0) {
    // Kept before the closes, which may change errno.
    const int error = errno;
    close(records[0]);
    close(records[1]);
    return Fail(std::string("cannot make a pipe: ") + std::strerror(error));
  }
  std::fflush(stdout);  // the child must not write this process's buffered output again
  std::fflush(stderr);
  const pid_t child = ForkChild();
  if (child < 0) {
    const int error = errno;
    for (int fd : {records[0], records[1], report[0], report[1]}) close(fd);
    return Fail("cannot start " + what + ": " + std::strerror(error));
  }
  if (child == 0) {
    close(records[0]);
    close(report[0]);
    // From here what the body prints goes into the report pipe.
    if (dup2(report[1], STDOUT_FILENO) < 0) _exit(112);
    close(report[1]);
    body(records[1]);
    // Reached only if body returns; _exit skips the exit handlers and stream flushing inherited
    // from the parent.
    _exit(0);
  }
  // The parent must drop its own write ends: while one is open, the pipe never reaches its end,
  // even after the child has gone.
  close(records[1]);
  close(report[1]);
  ChildEnd end{{}, 0};
  ReadBothPipes(records[0], report[0], [&](int pipe, const char* bytes, size_t count) {
    if (pipe == 0)
      onRecords(std::string_view(bytes, count));
    else
      end.report.append(bytes, count);
  });
  int status = 0;
  // A wait interrupted by a signal handler is tried again, so status is not read before the child
  // has ended.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ForgetChild(child);
  if (WIFSIGNALED(status))
    return Fail(what + " was ended by signal " + std::to_string(WTERMSIG(status)));
  // A nonzero code is still a successful Result; the caller judges it, together with the report.
  end.exitCode = WEXITSTATUS(status);
  return end;
}

std::string StoppedWith(const std::string& who, int exitCode, std::string report) {
  while (!report.empty() && report.back() == '\n') report.pop_back();
  return who + " stopped with " +
         (report.empty() ? "exit code " + std::to_string(exitCode) : "\"" + report + "\"");
}
