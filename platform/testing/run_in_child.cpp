// Scenarios in a forked child: the program may end through the real EndProgram while the
// test, in the parent, collects the exit code, the standard output and the final machine.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/pipe_reading.h"
#include "platform/testing/test_driver_state.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"

namespace {

struct FinalState {
  PcMachine machine;
  uint64_t clockNs;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void RunChildBody(const std::function<void()>& body, int outFd, int machineFd) {
  dup2(outFd, STDOUT_FILENO);
  close(outFd);
  TheTestDriver.machinePipeFd = machineFd;
  body();
  std::fflush(stdout);
  SendFinalMachine();
  // _exit, not exit: nothing of the test program (GoogleTest included) may run here.
  _exit(0);
}

}  // namespace

void SendFinalMachine() {
  int fd = TheTestDriver.machinePipeFd;
  if (fd < 0) return;
  TheTestDriver.machinePipeFd = -1;
  FinalState state;
  std::memcpy(&state.machine, &ThePc, sizeof ThePc);
  state.clockNs = VirtualClockNs();
  WriteAll(fd, &state, sizeof state);
  close(fd);
}

ChildResult RunInChild(const std::function<void()>& body) {
  ChildResult result{};
  result.exitCode = -1;
  int outPipe[2];
  int machinePipe[2];
  // Close-on-exec: a program the scenario runs (RunProgram) must not hold the pipes open.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(machinePipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  // Whatever the parent buffered must not be written a second time by the child.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(outPipe[0]);
    close(machinePipe[0]);
    RunChildBody(body, outPipe[1], machinePipe[1]);
  }
  close(outPipe[1]);
  close(machinePipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(machinePipe[0]);
    return result;
  }
  std::string machine;
  ReadBothPipes(outPipe[0], machinePipe[0], result.standardOutput, machine);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (machine.size() == sizeof(FinalState)) {
    FinalState state;
    std::memcpy(&state, machine.data(), sizeof state);
    result.finalMachine = state.machine;
    result.finalClockNs = state.clockNs;
  }
  return result;
}
