// mkstemp beside the output, fchmod to the usual mode, rename over it.
#include "tools/common/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/common/signal_cleanup.h"

Result<std::unique_ptr<TemporaryFile>> TemporaryFile::Beside(const std::string& path) {
  const std::filesystem::path output(path);
  std::filesystem::path folder = output.parent_path();
  // A bare name such as "out.exe" has no parent path, so its temporary is made from
  // "./.out.exe.XXXXXX". Sharing the folder lets the rename replace the output in one step.
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
  const int fd = MakeTemporaryFile(temporary);
  if (fd < 0)
    return Fail("cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  return std::unique_ptr<TemporaryFile>(new TemporaryFile(fd, std::move(temporary), path));
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  // Forgotten only after the unlink, so that a signal between the two still finds the path
  // registered.
  ForgetMade(temporary_);
}

Status TemporaryFile::Finish(mode_t mode) {
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022, 0666
  // becomes 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = ::fchmod(fd_, mode & ~mask) != 0 ? errno : 0;
  // Closing can report a late write error; an earlier fchmod error takes precedence.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) return Fail("cannot write " + path_ + ": " + std::strerror(error));
  return Ok();
}

Status TemporaryFile::Rename() {
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
    return Fail("cannot write " + path_ + ": " + std::strerror(errno));
  ForgetMade(temporary_);
  temporary_.clear();
  return Ok();
}
