// The files a command reads, known by device and inode, so that none of its outputs lands on
// one of them whatever links lead there: checked before the run and again as each output is
// opened or put in place.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tools/common/result.h"

struct CommandInput {
  dev_t device;
  ino_t inode;
  std::string what;  // "the manifest"
  std::string path;
};

class CommandInputs {
 public:
  // writer names what would replace an input in messages ("the installer").
  explicit CommandInputs(std::string writer = "the output") : writer_(std::move(writer)) {}

  // The file at path (through links); a path that names nothing yet is left out.
  void Add(const std::string& what, const std::string& path);
  // The file open as fd, which path named.
  void AddOpened(const std::string& what, const std::string& path, int fd);
  // The standard input ("-"), when it is a file: a pipe or a terminal is none an output
  // could replace. Never the file that "-" names.
  void AddStandardInput(const std::string& what);

  // The input that path leads to, or the one open as fd; nullptr when it is none.
  const CommandInput* Find(const std::string& path) const;
  const CommandInput* FindOpened(int fd) const;

  // Ok, or "OPTION PATH is WHAT (ITS PATH); WRITER would replace it, so nothing was written".
  // The path "-" is the standard output, checked as the file it is open on, if any.
  Status RefuseOutput(const std::string& option, const std::string& path) const;

 private:
  const CommandInput* Find(dev_t device, ino_t inode) const;
  std::string writer_;
  std::vector<CommandInput> inputs_;
};
