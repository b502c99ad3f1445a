// Running another program: the terminal is handed over, the file executed from its handle
// with no arguments and this program's environment, and its end awaited.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/pc/machine.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"
#include "platform/posix/made_files.h"
#include "platform/process.h"

namespace {

constexpr uint16_t kNotEnoughMemory = 8;

uint16_t DosCodeForExecError(int error, bool parentFound) {
  if (error == ENOEXEC) return kInvalidFormat;
  if (error == ENOMEM || error == E2BIG) return kNotEnoughMemory;
  return DosCodeForHostError(error, HostAction::kFile, parentFound);
}

// Starts the file open on program (named name to it) and waits for it; 0 or the errno that
// kept it from starting. The file started is the one open, whatever its name leads to now.
int ExecuteAndWait(int program, const std::string& name) {
  int report[2];  // the child's exec error comes back here; it closes on a good exec
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (child == 0) {
    close(report[0]);
    // What this program ignores, a program it starts would ignore too.
    signal(SIGXFSZ, SIG_DFL);
    char* const arguments[] = {const_cast<char*>(name.c_str()), nullptr};
    execveat(program, "", arguments, environ, AT_EMPTY_PATH);
    // A script's interpreter opens the script by its descriptor, which must then stay open.
    if (errno == ENOENT && fcntl(program, F_SETFD, 0) == 0)
      execveat(program, "", arguments, environ, AT_EMPTY_PATH);
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t n;
  do n = read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n != sizeof error) error = 0;
  close(report[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return error;
}

}  // namespace

// The host has no command line as DOS passes it; the program starts with none. The file is
// opened once, checked to be the file this program wrote there when it wrote one (a link
// swapped in for it leads elsewhere and is refused), and started from that handle.
uint16_t RunProgram(TextView path, TextView commandLine) {
  (void)commandLine;
  HostPath program = ResolveDosPath(path, kMaxFileNameLength);
  if (program.otherDrive || program.refused) return kPathNotFound;
  // Settle what can be settled before the terminal is given away.
  int fd = HostOpen(HostName(program), O_RDONLY);
  if (fd < 0) return DosCodeForExecError(errno, program.parentFound);
  struct stat info;
  uint16_t refused = kIoOk;
  if (fstat(fd, &info) != 0)
    refused = DosCodeForExecError(errno, program.parentFound);
  else if (S_ISDIR(info.st_mode))
    refused = kAccessDenied;
  else if (!IsTheMadeFile(program.path, fd))
    refused = kFileNotFound;  // ours is gone from that name
  if (refused != kIoOk) {
    close(fd);
    return refused;
  }
  // The program reads what this one has written so far; a write that fails now is reported
  // as that write.
  CallSite failedAt{"", 0};
  if (uint16_t failed = FlushAllBuffers(failedAt); failed != kIoOk) IoFailed(failed, failedAt);

  BackendSuspend();
  int error = ExecuteAndWait(fd, program.byName.empty() ? program.path : program.byName);
  BackendResume();
  close(fd);
  if (error == 0) return kIoOk;
  return DosCodeForExecError(error, program.parentFound);
}
