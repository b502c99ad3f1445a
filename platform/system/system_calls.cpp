// The host's own system calls, for the programs.
#include "platform/system/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int SystemOpenAt(int directory, const char* path, int flags, mode_t mode) {
  return openat(directory, path, flags, mode);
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
