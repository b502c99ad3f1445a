// Checking named paths with stat and a trial open: the message says what the path is.
#include "tools/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

Status CheckInputFile(const std::string& path, EmptyFile empty) {
  if (path.empty()) return Fail("an empty path names no file");
  struct stat about {};
  if (::stat(path.c_str(), &about) != 0) {
    if (errno == ENOENT) return Fail(path + ": no such file");
    return Fail(path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(about.st_mode)) return Fail(path + " is " + KindOf(about.st_mode) + ", not a file");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot read " + path + ": " + std::strerror(errno));
  ::close(fd);
  if (about.st_size == 0 && empty == EmptyFile::kRefused) return Fail(path + " is empty");
  return Ok();
}

Status CheckOutputFile(const std::string& path, const std::string& what) {
  if (path.empty()) return Fail(what + " needs a file name");
  std::error_code error;
  const std::filesystem::path file(path);
  const std::string example = (file / "INSTALL").lexically_normal().string();
  if (std::filesystem::is_directory(file, error))
    return Fail(what + " " + path + " is a folder; " + what + " names the file to write, " +
                "for example " + example);
  if (path.back() == '/')
    return Fail(what + " " + path + " names a folder; " + what + " names the file to write, " +
                "for example " + example);
  struct stat about {};
  if (::stat(path.c_str(), &about) == 0 && !S_ISREG(about.st_mode))
    return Fail(what + " " + path + " is " + KindOf(about.st_mode) +
                "; it would not be replaced by a file");
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (!std::filesystem::exists(folder, error))
    return Fail(what + " " + path + ": the folder " + folder.string() + " does not exist");
  if (!std::filesystem::is_directory(folder, error))
    return Fail(what + " " + path + ": " + folder.string() + " is no folder");
  return Ok();
}
