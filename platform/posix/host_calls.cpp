// The system calls behind the DOS services and the fault seam in front of them.
#include "platform/posix/host_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct PendingFault {
  int error;
  uint32_t times;
};
PendingFault pendingFaults[static_cast<unsigned>(HostCall::kCount)];

// True (with errno set) when this call is to fail.
bool FaultFires(HostCall call) {
  PendingFault& fault = pendingFaults[static_cast<unsigned>(call)];
  if (fault.times == 0) return false;
  --fault.times;
  errno = fault.error;
  return true;
}

}  // namespace

void InjectHostFault(HostCall call, int error, uint32_t times) {
  pendingFaults[static_cast<unsigned>(call)] = PendingFault{error, times};
}

void ClearHostFaults() {
  for (PendingFault& fault : pendingFaults) fault = PendingFault{0, 0};
}

int HostOpen(const char* path, int flags, mode_t mode) {
  if (FaultFires(HostCall::kOpen)) return -1;
  int fd;
  do fd = open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t HostRead(int fd, void* buffer, size_t size) {
  if (FaultFires(HostCall::kRead)) return -1;
  ssize_t n;
  do n = read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t HostWrite(int fd, const void* buffer, size_t size) {
  if (FaultFires(HostCall::kWrite)) return -1;
  ssize_t n;
  do n = write(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t HostCopyRange(int from, int to, size_t size) {
  if (FaultFires(HostCall::kRead) || FaultFires(HostCall::kWrite)) return -1;
  ssize_t n;
  do n = copy_file_range(from, nullptr, to, nullptr, size, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

int HostClose(int fd) {
  if (FaultFires(HostCall::kClose)) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return close(fd);
}

int HostMakeDirectory(const char* path, mode_t mode) {
  if (FaultFires(HostCall::kMakeDirectory)) return -1;
  return mkdir(path, mode);
}
