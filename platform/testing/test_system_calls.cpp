// The test backend's system calls: the host's own, unless a test has set a fault for them,
// and watched for the writes to one file when a test asks.
#include "platform/testing/test_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/system_calls.h"

namespace {

// A fault still to be delivered: error goes into errno, times counts the calls left to fail, and 0
// means none is pending.
struct PendingFault {
  int error;
  uint32_t times;
};
// One slot per HostCall, indexed by its value, so kCount must stay last in the enum. Static
// storage starts zeroed, with no fault set.
PendingFault pendingFaults[static_cast<unsigned>(HostCall::kCount)];

// True (with errno set) when this call is to fail.
bool FaultFires(HostCall call) {
  PendingFault& fault = pendingFaults[static_cast<unsigned>(call)];
  if (fault.times == 0) return false;
  // With times at 2, two calls fail and leave 0; the third reaches the host.
  --fault.times;
  errno = fault.error;
  return true;
}

// The file whose writes are recorded, if any.
bool recording = false;
dev_t recordedDevice = 0;
ino_t recordedInode = 0;
std::vector<size_t> recordedWrites;

// Called after the write with its result, so a short write is recorded at the size that got
// through and a failed one not at all.
void NoteWrite(int fd, ssize_t written) {
  if (!recording || written < 0) return;
  // fstat may change errno, and the caller must see it as the write left it.
  const int error = errno;
  struct stat info;
  if (fstat(fd, &info) == 0 && info.st_dev == recordedDevice && info.st_ino == recordedInode)
    recordedWrites.push_back(static_cast<size_t>(written));
  errno = error;
}

}  // namespace

// Replaces what was pending instead of adding to it: 3 followed by 1 leaves one failure, and times
// of 0 cancels the fault.
void InjectHostFault(HostCall call, int error, uint32_t times) {
  pendingFaults[static_cast<unsigned>(call)] = PendingFault{error, times};
}

void ClearHostFaults() {
  for (PendingFault& fault : pendingFaults) fault = PendingFault{0, 0};
}

void TestRecordWritesTo(const std::string& hostPath) {
  recordedWrites.clear();
  struct stat info;
  // The file must already exist, or recording stays off with an empty record. stat follows
  // symbolic links, so the target's writes are the ones matched.
  recording = !hostPath.empty() && stat(hostPath.c_str(), &info) == 0;
  recordedDevice = recording ? info.st_dev : 0;
  recordedInode = recording ? info.st_ino : 0;
}

std::vector<size_t> TestRecordedWrites() {
  return recordedWrites;
}

int SystemOpenAt(int directory, const char* path, int flags, mode_t mode) {
  if (FaultFires(HostCall::kOpen)) return -1;
  return openat(directory, path, flags, mode);
}

ssize_t SystemRead(int fd, void* buffer, size_t size) {
  if (FaultFires(HostCall::kRead)) return -1;
  return read(fd, buffer, size);
}

ssize_t SystemWrite(int fd, const void* buffer, size_t size) {
  // Fails before the host is called, so the file stays untouched and nothing is recorded.
  if (FaultFires(HostCall::kWrite)) return -1;
  const ssize_t written = write(fd, buffer, size);
  NoteWrite(fd, written);
  return written;
}

ssize_t SystemCopyRange(int from, int to, size_t size) {
  // The read fault is spent first: with one of each pending, this call uses up the read fault and
  // the next one the write fault.
  if (FaultFires(HostCall::kRead) || FaultFires(HostCall::kWrite)) return -1;
  return copy_file_range(from, nullptr, to, nullptr, size, 0);
}

int SystemClose(int fd) {
  if (FaultFires(HostCall::kClose)) return ClosedAfter(fd, -1);
  return close(fd);
}

int SystemMakeDirectoryAt(int directory, const char* path, mode_t mode) {
  if (FaultFires(HostCall::kMakeDirectory)) return -1;
  return mkdirat(directory, path, mode);
}

int SystemEraseAt(int directory, const char* path) {
  return unlinkat(directory, path, 0);
}
