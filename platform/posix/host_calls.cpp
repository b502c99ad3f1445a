// The system calls behind the DOS services, over the few a test can make fail.
#include "platform/posix/host_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/open_beneath.h"
#include "platform/system/system_calls.h"

namespace {

// The folder every path is confined beneath, when one is set.
int confinedFd = -1;
std::string confinedFolder;

// The path below the confining folder ("." for the folder itself); false (errno EXDEV)
// for a path outside it.
bool BelowFolder(const char* path, std::string& below) {
  const std::string given = path;
  const size_t n = confinedFolder.size();
  if (given == confinedFolder) {
    below = ".";
    return true;
  }
  if (given.compare(0, n, confinedFolder) != 0 || given.size() <= n + 1 || given[n] != '/') {
    errno = EXDEV;
    return false;
  }
  below = given.substr(n + 1);
  return true;
}

// A handle on the folder that holds the path's last component beneath the confining
// folder; leaf gets that last component. -1 with errno.
int OpenConfinedParent(const char* path, std::string& leaf) {
  std::string below;
  if (!BelowFolder(path, below)) return -1;
  return OpenParentBeneath(confinedFd, below, leaf);
}

// Runs call(parent, leaf) beneath the confining folder.
template <class Call>
int AtParent(const char* path, Call call) {
  std::string leaf;
  int parent = OpenConfinedParent(path, leaf);
  if (parent < 0) return -1;
  return ClosedAfter(parent, call(parent, leaf.c_str()));
}

}  // namespace

bool HostConfined() {
  return confinedFd >= 0;
}

const char* HostName(const HostPath& file) {
  return confinedFd < 0 && file.inCurrent ? file.leaf.c_str() : file.path.c_str();
}

bool HostConfineBeneath(const char* folder) {
  int fd = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (confinedFd >= 0) close(confinedFd);
  confinedFd = fd;
  confinedFolder = folder;
  return true;
}

int HostOpen(const char* path, int flags, mode_t mode) {
  int fd;
  if (confinedFd >= 0)
    return AtParent(path, [&](int parent, const char* leaf) {
      int opened;
      do opened = SystemOpenAt(parent, leaf, flags | O_NOFOLLOW | O_CLOEXEC, mode);
      while (opened < 0 && errno == EINTR);
      return opened;
    });
  do fd = SystemOpenAt(AT_FDCWD, path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t HostRead(int fd, void* buffer, size_t size) {
  ssize_t n;
  do n = SystemRead(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t HostWrite(int fd, const void* buffer, size_t size) {
  ssize_t n;
  do n = SystemWrite(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t HostCopyRange(int from, int to, size_t size) {
  ssize_t n;
  do n = SystemCopyRange(from, to, size);
  while (n < 0 && errno == EINTR);
  return n;
}

int HostClose(int fd) {
  return SystemClose(fd);
}

int HostMakeDirectory(const char* path, mode_t mode) {
  if (confinedFd >= 0)
    return AtParent(path, [&](int parent, const char* leaf) {
      return SystemMakeDirectoryAt(parent, leaf, mode);
    });
  return SystemMakeDirectoryAt(AT_FDCWD, path, mode);
}

namespace {

// An empty file is left as it is: ext4 takes a truncation to 0 for a file about to be
// rewritten and writes it out at its close, which for a large file costs as much as the copy.
bool Emptied(int fd, const struct stat& info) {
  return info.st_size == 0 || ftruncate(fd, 0) == 0;
}

// A file this program's owner made and no one else can write or reach by another name.
bool IsOwnPlainFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

int HostCreateFile(const char* path, mode_t mode) {
  constexpr int kCreate = O_RDWR | O_CREAT | O_NOFOLLOW;
  if (confinedFd >= 0) {
    // Truncated only once it is known to be a plain file: a second hard link's other name
    // may lie outside the folder.
    int fd = HostOpen(path, kCreate | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && Emptied(fd, info) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
      return fd;
    close(fd);
    errno = ELOOP;
    return -1;
  }
  // A new name is made exclusively, so nothing that appears meanwhile is followed. An entry
  // already there is kept (and emptied, as DOS does) only when it is a regular file of this
  // program's owner, with no other name and writable by no one else; anything else (a file
  // someone else made, in a shared folder; a link, a pipe, a device) is removed and never
  // written through, and a new file is made exclusively in its place. A regular file is
  // removed only once it has shown that it could be written: a read-only file, the running
  // program's own and a directory are refused with open's own error.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = HostOpen(path, kCreate | O_EXCL, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = HostOpen(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      struct stat info;
      if (fstat(fd, &info) == 0 && IsOwnPlainFile(info)) {
        if (Emptied(fd, info) && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
          return fd;
        return ClosedAfter(fd, -1);
      }
      close(fd);
    } else if (errno != ELOOP && errno != ENXIO) {
      return -1;  // a directory, a read-only file: refused with open's own error
    }
    if (unlink(path) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;  // replaced again and again by someone else: give up
  return -1;
}

namespace {

// A folder that only this program's owner, or the owner of the folder it stands in, can
// change: in another user's, or one anyone may write without the sticky bit, that user could
// swap whatever is installed there.
bool OnlyOwnersChange(int folder) {
  struct stat info, above;
  if (fstat(folder, &info) != 0 || fstatat(folder, "..", &above, 0) != 0) return false;
  const bool ownersOnly = (info.st_mode & S_IWOTH) == 0 || (info.st_mode & S_ISVTX) != 0;
  return ownersOnly && (info.st_uid == geteuid() || info.st_uid == above.st_uid);
}

}  // namespace

int HostEnterSubdirectory(const char* path) {
  if (confinedFd >= 0)
    return AtParent(path, [](int parent, const char* leaf) {
      int folder = openat(parent, leaf, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (folder >= 0 && !OnlyOwnersChange(folder)) {
        close(folder);
        errno = EACCES;
        return -1;
      }
      if (folder < 0) return -1;
      return ClosedAfter(folder, fchdir(folder));
    });
  for (int attempt = 0; attempt < 4; ++attempt) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 && !OnlyOwnersChange(folder)) {
      close(folder);
      errno = EACCES;
      return -1;
    }
    if (folder >= 0) return ClosedAfter(folder, fchdir(folder));
    const int error = errno;
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
      errno = error;
      return -1;  // missing, or an ordinary file: refused with open's own error
    }
    if (unlink(path) != 0) return -1;
    if (HostMakeDirectory(path, 0755) != 0 && errno != EEXIST) return -1;
  }
  errno = ELOOP;
  return -1;
}

int HostChangeDirectory(const char* path) {
  if (confinedFd < 0) return chdir(path);
  std::string below;
  if (!BelowFolder(path, below)) return -1;
  if (below == ".") return fchdir(confinedFd);
  return AtParent(path, [](int parent, const char* leaf) {
    int folder = openat(parent, leaf, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    return ClosedAfter(folder, fchdir(folder));
  });
}

int HostErase(const char* path) {
  if (confinedFd < 0) return SystemEraseAt(AT_FDCWD, path);
  return AtParent(path, [](int parent, const char* leaf) { return SystemEraseAt(parent, leaf); });
}

int HostRename(const char* from, const char* to) {
  auto renameNoReplace = [](int fromAt, const char* fromLeaf, int toAt, const char* toLeaf) {
    int result = renameat2(fromAt, fromLeaf, toAt, toLeaf, RENAME_NOREPLACE);
    // A file system without no-replace renames: the caller's check has to do.
    if (result != 0 && errno == EINVAL) result = renameat(fromAt, fromLeaf, toAt, toLeaf);
    return result;
  };
  if (confinedFd < 0) return renameNoReplace(AT_FDCWD, from, AT_FDCWD, to);
  return AtParent(from, [&](int fromParent, const char* fromLeaf) {
    return AtParent(to, [&](int toParent, const char* toLeaf) {
      return renameNoReplace(fromParent, fromLeaf, toParent, toLeaf);
    });
  });
}
