// Record files over host file descriptors: positions and counts in records of 1 or 2 bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"
#include "platform/posix/open_file.h"

namespace {

bool IsOpen(const RecordFile& file, CallSite at) {
  if (file.handle >= 0) return true;
  IoFailed(kFileNotOpen, at);
  return false;
}

// Size in bytes, or -1 after IoFailed.
int64_t FileSize(const RecordFile& file, CallSite at) {
  struct stat info;
  if (fstat(file.handle, &info) != 0) {
    IoFailed(DosCodeForHostError(errno, HostAction::kRead), at);
    return -1;
  }
  return info.st_size;
}

// Reads up to size bytes, as many calls as the host needs; the bytes read, or -1 with errno.
int64_t ReadUpTo(int32_t handle, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = HostRead(handle, buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

void OpenRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = OpenExistingFile(name, at);
}

void CreateRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = CreateFile(name, at);
}

void SeekRecord(RecordFile& file, int32_t n, CallSite at) {
  if (!IsOpen(file, at)) return;
  if (lseek(file.handle, static_cast<off_t>(n) * file.recordSize, SEEK_SET) < 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kRead), at);
}

int32_t RecordCount(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  int64_t size = FileSize(file, at);
  return size < 0 ? 0 : static_cast<int32_t>(size / file.recordSize);
}

bool AtEnd(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return true;
  off_t position = lseek(file.handle, 0, SEEK_CUR);
  if (position < 0) {
    IoFailed(DosCodeForHostError(errno, HostAction::kRead), at);
    return true;
  }
  int64_t size = FileSize(file, at);
  return size < 0 || position >= size;
}

void ReadRecords(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  int64_t got = ReadUpTo(file.handle, static_cast<uint8_t*>(buffer), wanted);
  if (got < 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kRead), at);
  else if (static_cast<size_t>(got) < wanted)
    IoFailed(kShortRead, at);
}

uint16_t ReadRecordsCounted(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  int64_t got = ReadUpTo(file.handle, static_cast<uint8_t*>(buffer), wanted);
  if (got < 0) {
    IoFailed(DosCodeForHostError(errno, HostAction::kRead), at);
    return 0;
  }
  return static_cast<uint16_t>(got / file.recordSize);
}

void WriteRecords(RecordFile& file, const void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = HostWrite(file.handle, bytes + done, wanted - done);
    if (n < 0) {
      IoFailed(DosCodeForHostError(errno, HostAction::kWrite), at);
      return;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < wanted) IoFailed(kShortWrite, at);
}

void CloseRecordFile(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return;
  int result = HostClose(file.handle);
  file.handle = -1;
  if (result != 0) IoFailed(DosCodeForHostError(errno, HostAction::kWrite), at);
}
