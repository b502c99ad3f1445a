// Catching a tool at a moment of its work, however busy the machine: it runs in short slices,
// and between them it and every process it started are stopped while the test looks.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/tool_runner.h"

// The state letter of each thread of the process from /proc ('T' stopped, 'Z' ended); empty
// once it is gone.
inline std::string ThreadStates(pid_t pid) {
  std::string states;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "stat");
    std::string line;
    std::getline(in, line);
    const size_t end = line.rfind(')');
    if (end != std::string::npos && end + 2 < line.size()) states += line[end + 2];
  }
  return states;
}

// The children of every thread of the process.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child; in >> child;) children.push_back(child);
  }
  return children;
}

// Whether the process has stopped; false too once it has ended (ended then tells).
inline bool HasStopped(pid_t pid, bool& ended) {
  const std::string states = ThreadStates(pid);
  // A look at /proc that finds nothing only counts as the end once it cannot be signalled.
  ended = states.find('Z') != std::string::npos || (states.empty() && kill(pid, 0) != 0);
  return !ended && !states.empty() && states.find_first_not_of('T') == std::string::npos;
}

// Stops the process and each process below it; what was stopped goes into stopped, the
// process first. Each round signals all it knows of before it waits for any, so that one
// slow to stop (inside a system call) leaves none of the others running meanwhile; once a
// round has stopped, their children are the next. False when the process has ended.
inline bool StopTree(pid_t pid, std::vector<pid_t>& stopped) {
  std::vector<pid_t> round = {pid};
  for (size_t i = 0; i < round.size(); ++i)
    for (pid_t child : ChildrenOf(round[i])) round.push_back(child);
  while (!round.empty()) {
    std::vector<pid_t> signalled;
    for (pid_t p : round) {
      if (std::find(stopped.begin(), stopped.end(), p) != stopped.end()) continue;
      if (kill(p, SIGSTOP) == 0) {
        stopped.push_back(p);
        signalled.push_back(p);
      } else if (p == pid) {
        return false;
      }
    }
    for (pid_t p : signalled) {
      bool ended = false;
      while (!HasStopped(p, ended) && !ended)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      if (ended && p == pid) return false;
    }
    round.clear();
    for (pid_t p : signalled)
      for (pid_t child : ChildrenOf(p)) round.push_back(child);
  }
  return true;
}

inline void ContinueTree(const std::vector<pid_t>& stopped) {
  for (auto p = stopped.rbegin(); p != stopped.rend(); ++p) kill(*p, SIGCONT);
}

// Lets the process run a slice at a time until, with it and its children stopped, ready(pid)
// holds; then act(pid) runs before they go on, and its answer is returned. False when the
// process ended first. A slice lasts a millisecond, far less than any moment a test waits
// for; the calling thread takes a real-time priority (where it may), so that no other load
// on the machine can make a slice last longer.
inline bool StepUntil(pid_t pid, const std::function<bool(pid_t)>& ready,
                      const std::function<bool(pid_t)>& act) {
  const sched_param realTime{sched_get_priority_min(SCHED_FIFO)};
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime);
  for (;;) {
    std::vector<pid_t> stopped;
    if (!StopTree(pid, stopped)) {
      ContinueTree(stopped);
      return false;
    }
    if (ready(pid)) {
      const bool acted = act(pid);
      ContinueTree(stopped);
      return acted;
    }
    ContinueTree(stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct SteppedRun {
  ToolRun run;
  bool acted;  // act ran and succeeded
};

// Runs the tool a slice at a time until ready holds, acts then, and lets it run on to its end.
inline SteppedRun RunToolSteppedTo(const std::vector<std::string>& argv, ToolStart start,
                                   const std::function<bool(pid_t)>& ready,
                                   const std::function<bool(pid_t)>& act) {
  bool acted = false;
  std::thread watcher;
  start.started = [&](pid_t pid) {
    watcher = std::thread([&, pid] { acted = StepUntil(pid, ready, act); });
  };
  ToolRun run = RunToolWith(argv, start);
  if (watcher.joinable()) watcher.join();
  return {run, acted};
}
