// Running another program: the terminal is handed over, the file executed with no
// arguments and this program's environment, and its end awaited.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/pc/machine.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/host_errors.h"
#include "platform/process.h"

namespace {

constexpr uint16_t kNotEnoughMemory = 8;

uint16_t DosCodeForExecError(int error, bool parentFound) {
  if (error == ENOEXEC) return kInvalidFormat;
  if (error == ENOMEM || error == E2BIG) return kNotEnoughMemory;
  return DosCodeForHostError(error, HostAction::kFile, parentFound);
}

// Starts the file and waits for it; 0 or the errno that kept it from starting.
int ExecuteAndWait(const std::string& file) {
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
    char* const arguments[] = {const_cast<char*>(file.c_str()), nullptr};
    execve(file.c_str(), arguments, environ);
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

// The host has no command line as DOS passes it; the program starts with none.
uint16_t RunProgram(TextView path, TextView commandLine) {
  (void)commandLine;
  HostPath program = ResolveDosPath(path, kMaxFileNameLength);
  if (program.otherDrive) return kPathNotFound;
  // Settle what can be settled before the terminal is given away.
  struct stat info;
  if (stat(program.path.c_str(), &info) != 0)
    return DosCodeForExecError(errno, program.parentFound);
  if (S_ISDIR(info.st_mode)) return kAccessDenied;
  // The program reads what this one has written so far; a write that fails now is reported
  // as that write.
  CallSite failedAt{"", 0};
  if (uint16_t failed = FlushAllBuffers(failedAt); failed != kIoOk) IoFailed(failed, failedAt);

  BackendSuspend();
  int error = ExecuteAndWait(program.path);
  BackendResume();
  if (error == 0) return kIoOk;
  return DosCodeForExecError(error, program.parentFound);
}
