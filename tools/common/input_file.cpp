// Checking named paths with stat, then opening them without blocking and checking the open
// descriptor again: the message says what the path is, the descriptor is what gets read.
#include "tools/common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/posix/open_beneath.h"

namespace {

// Opens the files a command reads and checks the paths it will write. OpenInputFile is the centre:
// it looks at the name, opens it, then repeats the check on the descriptor, whose size and type
// are what count. ReadInputFile and CheckInputFile both go through it, one to read the bytes and
// one only to learn whether it would succeed. Outputs are only looked at by CheckOutputFile, never
// opened or created.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// O_NONBLOCK keeps the open from waiting for a writer if the name has become a pipe, and O_NOCTTY
// keeps a terminal from becoming the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// path opened beneath linkFree one component at a time without following a link; -1 with
// errno (EXDEV for a path that is not beneath it).
int OpenLinkFree(const std::filesystem::path& path, const std::filesystem::path& linkFree) {
  // This compares the paths as text, without touching the disk: /a/b/c against /a gives b/c, while
  // /x against /a gives ../x and is refused. It is empty when one path is absolute and the other
  // relative.
  const std::filesystem::path below = path.lexically_relative(linkFree);
  if (below.empty() || *below.begin() == "..") {
    errno = EXDEV;
    return -1;
  }
  const int root = ::open(linkFree.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return -1;
  std::string leaf;
  const int parent = OpenParentBeneath(root, below.string(), leaf);
  // close may change errno, so the value is kept across it for the caller's message.
  int error = errno;
  ::close(root);
  if (parent < 0) {
    errno = error;
    return -1;
  }
  // The parent is already open, so only the last name is resolved here, and O_NOFOLLOW makes a
  // link there fail with ELOOP.
  const int fd = ::openat(parent, leaf.c_str(), kReadFlags | O_NOFOLLOW);
  error = errno;
  ::close(parent);
  errno = error;
  return fd;
}

}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<InputFile> OpenInputFile(const std::string& path, const InputRules& rules) {
  if (path.empty()) return Fail("an empty path names no file");
  // A look by name first, so that a device is named and never opened.
  struct stat about {};
  // stat follows links, so with linkFree set the look by name is skipped and the checks on the
  // descriptor stand alone.
  if (rules.linkFree.empty() && ::stat(path.c_str(), &about) != 0) {
    if (errno == ENOENT) return Fail(path + ": no such file");
    return Fail(path + ": " + std::strerror(errno));
  }
  if (rules.linkFree.empty() && !S_ISREG(about.st_mode))
    return Fail(path + " is " + KindOf(about.st_mode) + ", not a file");
  const int fd = rules.linkFree.empty() ? ::open(path.c_str(), kReadFlags)
                                        : OpenLinkFree(path, rules.linkFree);
  if (fd < 0) {
    if (!rules.linkFree.empty() && (errno == ELOOP || errno == ENOTDIR))
      return Fail("cannot open " + path + ": it or a folder above it is a symbolic link now");
    if (errno == ENOENT) return Fail(path + ": no such file");
    return Fail("cannot read " + path + ": " + std::strerror(errno));
  }
  // From here the descriptor has an owner that closes it on every failure below. The size 0 only
  // holds the place until fstat has given the real one.
  InputFile file(fd, 0);
  // What was opened is what counts: the name may lead elsewhere by now.
  if (::fstat(fd, &about) != 0) return Fail("cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(about.st_mode)) return Fail(path + " is " + KindOf(about.st_mode) + ", not a file");
  // Non-blocking mode was wanted for the open alone, so it is taken off while the other status
  // flags are kept.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return Fail("cannot read " + path + ": " + std::strerror(errno));
  const auto size = static_cast<uint64_t>(about.st_size);
  if (size == 0 && rules.empty == EmptyFile::kRefused) return Fail(path + " is empty");
  if (size > rules.largest)
    return Fail(path + " has " + std::to_string(size) + " bytes; " + rules.kind + " has at most " +
                std::to_string(rules.largest));
  // Release empties the first owner, whose destructor would otherwise close the descriptor being
  // returned.
  return InputFile(file.Release(), size);
}

Result<std::vector<uint8_t>> ReadOpenedFile(const InputFile& file, const std::string& path) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  size_t done = 0;
  // One byte more than the size, to see a file that grew since.
  uint8_t beyond;
  for (;;) {
    // Once the buffer is full, reading goes on into the spare byte. A file of 10 bytes gives 10,
    // then 0, and ends well; an eleventh byte means it grew. An empty file starts with the spare
    // byte.
    uint8_t* into = done < bytes.size() ? bytes.data() + done : &beyond;
    const size_t room = done < bytes.size() ? bytes.size() - done : 1;
    const ssize_t n = ::read(file.Descriptor(), into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    if (done >= bytes.size())
      return Fail("cannot read " + path + " (it changed while it was read)");
    done += static_cast<size_t>(n);
  }
  // Reached at the end of the file: one that shrank from 10 bytes to 7 stops with done at 7 and is
  // refused.
  if (done != bytes.size()) return Fail("cannot read " + path + " (it changed while it was read)");
  return bytes;
}

Result<std::vector<uint8_t>> ReadInputFile(const std::string& path, const InputRules& rules) {
  auto file = OpenInputFile(path, rules);
  if (!file.ok()) return file.failure();
  return ReadOpenedFile(file.value(), path);
}

Status CheckInputFile(const std::string& path, EmptyFile empty) {
  // Really opening the file also finds a missing read permission. The descriptor is closed on
  // return, so a later open by name is checked afresh.
  auto file = OpenInputFile(path, InputRules().Accepting(empty));
  if (!file.ok()) return file.failure();
  return Ok();
}

Status CheckStandardOutput(const std::string& what) {
  if (::isatty(STDOUT_FILENO))
    return Fail(what + " -: the standard output is a terminal; send it to a file or a pipe (" +
                what + " - > FILE), or give " + what + " a file name");
  return Ok();
}

Status CheckOutputFile(const std::string& path, const std::string& what,
                       const std::string& exampleName) {
  if (path.empty()) return Fail(what + " needs a file name");
  // Decided before any look at the disk, so a file or folder named "-" can only be meant as "./-".
  if (path == kStandardOutputName) return CheckStandardOutput(what);
  std::error_code error;
  const std::filesystem::path file(path);
  // The name suggested when a folder was given: out/ with INSTALL becomes out/INSTALL.
  const std::string example = (file / exampleName).lexically_normal().string();
  if (std::filesystem::is_directory(file, error))
    return Fail(what + " " + path + " is a folder; " + what + " names the file to write, " +
                "for example " + example);
  // A folder that does not exist passes the test above, but the trailing slash still shows that
  // one was meant.
  if (path.back() == '/')
    return Fail(what + " " + path + " names a folder; " + what + " names the file to write, " +
                "for example " + example);
  struct stat about {};
  // A path where nothing exists yet is accepted, and so is an existing regular file.
  if (::stat(path.c_str(), &about) == 0 && !S_ISREG(about.st_mode))
    return Fail(what + " " + path + " is " + KindOf(about.st_mode) +
                "; it would not be replaced by a file");
  std::filesystem::path folder = file.parent_path();
  // A bare name such as a.gif has no parent path and lies in the current folder.
  if (folder.empty()) folder = ".";
  if (!std::filesystem::exists(folder, error))
    return Fail(what + " " + path + ": the folder " + folder.string() + " does not exist");
  if (!std::filesystem::is_directory(folder, error))
    return Fail(what + " " + path + ": " + folder.string() + " is no folder");
  return Ok();
}
