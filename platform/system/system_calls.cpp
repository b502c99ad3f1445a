// The host's own system calls, for the programs.
#include "platform/system/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The file no write may reach, once one is kept.
bool keeping = false;
// Device and inode together identify the file itself, so a hard link or any other path to it still
// matches. They mean something only while keeping is true.
dev_t keptDevice = 0;
ino_t keptInode = 0;

// A descriptor that fstat cannot examine counts as not kept. Callers test keeping first, since the
// pair is 0/0 until a file is kept.
bool IsKept(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_dev == keptDevice && info.st_ino == keptInode;
}

}  // namespace

// On failure an earlier kept file stays kept; on success the new one replaces it.
bool SystemKeepUnwritten(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  keeping = true;
  keptDevice = info.st_dev;
  keptInode = info.st_ino;
  return true;
}

int SystemOpenAt(int directory, const char* path, int flags, mode_t mode) {
  if (!keeping || (flags & O_ACCMODE) == O_RDONLY) return openat(directory, path, flags, mode);
  // Opened untruncated first, so that a kept file is seen before it loses a byte.
  const int fd = openat(directory, path, flags & ~O_TRUNC, mode);
  if (fd < 0) return fd;
  if (IsKept(fd)) {
    close(fd);
    // Set after the close, which could overwrite errno.
    errno = ETXTBSY;
    return -1;
  }
  // Carries out the truncation held back above; if it fails, the caller gets ftruncate's errno and
  // no descriptor leaks.
  if ((flags & O_TRUNC) != 0 && ftruncate(fd, 0) != 0) return ClosedAfter(fd, -1);
  return fd;
}

ssize_t SystemRead(int fd, void* buffer, size_t size) {
  return read(fd, buffer, size);
}

ssize_t SystemWrite(int fd, const void* buffer, size_t size) {
  return write(fd, buffer, size);
}

ssize_t SystemCopyRange(int from, int to, size_t size) {
  return copy_file_range(from, nullptr, to, nullptr, size, 0);
}

int SystemClose(int fd) {
  return close(fd);
}

int SystemMakeDirectoryAt(int directory, const char* path, mode_t mode) {
  return mkdirat(directory, path, mode);
}

int SystemEraseAt(int directory, const char* path) {
  struct stat info;
  // The link itself is examined, as unlinkat removes the link and not its target: a symbolic link
  // to the kept file may go, a hard link may not.
  if (keeping && fstatat(directory, path, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      info.st_dev == keptDevice && info.st_ino == keptInode) {
    errno = ETXTBSY;
    return -1;
  }
  return unlinkat(directory, path, 0);
}
