// The few system calls beneath the DOS services on the host that a test needs to see fail.
// The programs link the host's own calls; the test backend links versions that fail on
// request (platform/testing/test_system_calls.h).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

// As openat, read, write, copy_file_range (from each file's own position), close, mkdirat
// and unlinkat of a file: -1 with errno on failure; no call is restarted here.
int SystemOpenAt(int directory, const char* path, int flags, mode_t mode);
ssize_t SystemRead(int fd, void* buffer, size_t size);
ssize_t SystemWrite(int fd, const void* buffer, size_t size);
ssize_t SystemCopyRange(int from, int to, size_t size);
int SystemClose(int fd);
int SystemMakeDirectoryAt(int directory, const char* path, mode_t mode);
int SystemEraseAt(int directory, const char* path);

// Closes fd and passes result on with the errno from before the close, so that what failed
// is reported and not the close after it.
inline int ClosedAfter(int fd, int result) {
  const int error = errno;
  close(fd);
  errno = error;
  return result;
}

// From now on an open for writing that reaches the file open as fd, by whatever name, and
// erasing a name of it fail with ETXTBSY (as writing a running program does) before anything
// is truncated or removed: the builder's extract keeps the installer it reads from the engine
// it runs. One file at a time; false with errno when fd is no open file.
bool SystemKeepUnwritten(int fd);
