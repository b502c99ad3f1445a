// The signals are blocked in every thread but one, which waits for them with sigwait: the
// cleaning up runs as ordinary code, not in a handler, so it may remove whole folders. One
// lock keeps the records, so a signal sees every file made before it.
#include "tools/common/signal_cleanup.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Made {
  std::string path;
  bool folder;
};

std::mutex lock;
std::vector<Made> made;
std::vector<pid_t> children;

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

[[noreturn]] void CleanUpAndEnd(int signal) {
  std::lock_guard<std::mutex> held(lock);
  // The children first, so that nothing writes into what is removed next.
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) {
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    std::error_code ignored;
    if (it->folder)
      std::filesystem::remove_all(it->path, ignored);
    else
      unlink(it->path.c_str());
  }
  // The signal ends the process as it would have without this thread.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void WaitForSignals() {
  const sigset_t set = EndingSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  CleanUpAndEnd(signal);
}

}  // namespace

bool CatchEndingSignals() {
  const sigset_t set = EndingSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  try {
    std::thread(WaitForSignals).detach();
  } catch (const std::system_error& error) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    errno = error.code().value();
    return false;
  }
  return true;
}

int MakeTemporaryFile(std::string& pattern) {
  std::lock_guard<std::mutex> held(lock);
  const int fd = mkstemp(pattern.data());
  if (fd >= 0) made.push_back({pattern, false});
  return fd;
}

bool MakeTemporaryFolder(std::string& pattern) {
  std::lock_guard<std::mutex> held(lock);
  if (mkdtemp(pattern.data()) == nullptr) return false;
  made.push_back({pattern, true});
  return true;
}

void ForgetMade(const std::string& path) {
  std::lock_guard<std::mutex> held(lock);
  std::erase_if(made, [&](const Made& m) { return m.path == path; });
}

pid_t ForkChild() {
  std::lock_guard<std::mutex> held(lock);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    const sigset_t set = EndingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // Set, then checked: a parent that died before it was set would never signal.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    return 0;
  }
  if (child > 0) children.push_back(child);
  return child;
}

void ForgetChild(pid_t child) {
  std::lock_guard<std::mutex> held(lock);
  std::erase(children, child);
}
