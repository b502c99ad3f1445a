// Inputs by identity: stat follows every link, so a symbolic or hard link to an input is the
// input.
#include "tools/common/command_inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "tools/common/input_file.h"

void CommandInputs::Add(const std::string& what, const std::string& path) {
  struct stat about;
  if (::stat(path.c_str(), &about) == 0)
    inputs_.push_back({about.st_dev, about.st_ino, what, path});
}

void CommandInputs::AddOpened(const std::string& what, const std::string& path, int fd) {
  struct stat about;
  if (::fstat(fd, &about) == 0) inputs_.push_back({about.st_dev, about.st_ino, what, path});
}

void CommandInputs::AddStandardInput(const std::string& what) {
  struct stat about;
  if (::fstat(STDIN_FILENO, &about) == 0 && S_ISREG(about.st_mode))
    inputs_.push_back({about.st_dev, about.st_ino, what, kStandardInputName});
}

const CommandInput* CommandInputs::Find(dev_t device, ino_t inode) const {
  for (const CommandInput& input : inputs_)
    if (input.device == device && input.inode == inode) return &input;
  return nullptr;
}

const CommandInput* CommandInputs::Find(const std::string& path) const {
  struct stat about;
  return ::stat(path.c_str(), &about) == 0 ? Find(about.st_dev, about.st_ino) : nullptr;
}

const CommandInput* CommandInputs::FindOpened(int fd) const {
  struct stat about;
  return ::fstat(fd, &about) == 0 ? Find(about.st_dev, about.st_ino) : nullptr;
}

Status CommandInputs::RefuseOutput(const std::string& option, const std::string& path) const {
  // "-" is the standard output, whatever a file of that name in the current folder is.
  const bool standard = path == kStandardOutputName;
  const CommandInput* input = standard ? FindOpened(STDOUT_FILENO) : Find(path);
  if (input == nullptr) return Ok();
  // The input's own path where it differs, as for a link to it: "is a.txt, the source of ...".
  std::string is = input->what;
  if (input->path == kStandardInputName)
    is += ", read from the standard input";
  else if (input->path != path)
    is = input->path + ", " + is;
  return Fail(option + " " + path + (standard ? " (the standard output)" : "") + " is " + is +
              "; " + writer_ + (standard ? " would be written into it" : " would replace it") +
              ", so nothing was written");
}
