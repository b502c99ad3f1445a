// Scenarios in a forked child: the program may end through the real EndProgram while the
// test, in the parent, collects the exit code, the standard output and the final machine.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/testing/test_backend_state.h"
#include "platform/testing/test_machine.h"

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

// Reads both pipes together until both close, so a child that prints a lot never blocks.
void CollectChildOutput(int outFd, int machineFd, std::string& out, std::string& machine) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {machineFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &machine};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buf, static_cast<size_t>(n));
    }
  }
}

[[noreturn]] void RunChildBody(const std::function<void()>& body, int outFd, int machineFd) {
  dup2(outFd, STDOUT_FILENO);
  close(outFd);
  TheTestBackend.machinePipeFd = machineFd;
  body();
  std::fflush(stdout);
  SendFinalMachine();
  // _exit, not exit: nothing of the test program (GoogleTest included) may run here.
  _exit(0);
}

}  // namespace

void SendFinalMachine() {
  int fd = TheTestBackend.machinePipeFd;
  if (fd < 0) return;
  TheTestBackend.machinePipeFd = -1;
  FinalState state;
  std::memcpy(&state.machine, &ThePc, sizeof ThePc);
  state.clockNs = TheTestBackend.clockNs;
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
  CollectChildOutput(outPipe[0], machinePipe[0], result.standardOutput, machine);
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
