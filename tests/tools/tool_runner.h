// Helpers for running the real builder on real files: a temporary folder that cleans up
// after itself, and a program run that collects its exit code and both output streams.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/pipe_reading.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sfx-tools-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
    root_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path Path(const std::string& relative = "") const { return root_ / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(Path(relative).parent_path());
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << Path(relative);
  }
  std::string Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }
  // Names directly in the folder (or in a folder below it), sorted.
  std::vector<std::string> List(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
};

struct ToolRun {
  int exitCode;  // -1 when a signal ended it
  std::string standardOutput;
  std::string standardError;
};

// How a tool is started, beyond its arguments.
struct ToolStart {
  bool asNobody = false;  // as nobody (by root, for a test of what an ordinary user may not read)
  // Told the process's id as it starts, before its output is read.
  std::function<void(pid_t)> started;
  std::vector<int> closedStreams;  // standard streams it starts with closed
  size_t addressSpace = 0;         // its address space limit in bytes; 0: none
  std::vector<std::pair<std::string, std::string>> environment;  // variables set for it
};

// Runs argv[0] (a path) with standard input from /dev/null and waits for it.
inline ToolRun RunToolWith(const std::vector<std::string>& argv, const ToolStart& start) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "no pipes";
    return {-1, "", ""};
  }
  pid_t pid = fork();
  if (pid < 0) {
    // No child: waiting for pid -1 would take some other child's status.
    const int error = errno;
    ADD_FAILURE() << "cannot start " << argv[0] << ": fork: " << strerror(error);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return {-1, "", ""};
  }
  if (pid == 0) {
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (start.asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);
    if (start.addressSpace > 0) {
      const rlimit limit{start.addressSpace, start.addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    for (int fd : start.closedStreams) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (start.started) start.started(pid);
  ToolRun run{-1, "", ""};
  ReadBothPipes(out[0], err[0], run.standardOutput, run.standardError);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// Runs argv[0] (a path) with standard input from /dev/null and waits for it; as nobody
// when asked (by root, for a test of what an ordinary user may not read). started, when
// given, is told the process's id as it starts, before its output is read.
inline ToolRun RunTool(const std::vector<std::string>& argv, bool asNobody = false,
                       const std::function<void(pid_t)>& started = nullptr) {
  ToolStart start;
  start.asNobody = asNobody;
  start.started = started;
  return RunToolWith(argv, start);
}

// mksfx itself with these arguments.
inline ToolRun RunMksfx(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), MKSFX);
  return RunTool(arguments);
}

inline ToolRun RunToolAsNobody(const std::vector<std::string>& argv) {
  return RunTool(argv, true);
}

// Whether the process pid has path open, from its descriptors in /proc.
inline bool ProcessHasOpen(pid_t pid, const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    std::error_code unread;
    if (std::filesystem::read_symlink(fd.path(), unread) == path) return true;
  }
  return false;
}

// The first child of the process pid, or 0 while it has none.
inline pid_t FirstChildOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  return children >> child ? child : 0;
}
