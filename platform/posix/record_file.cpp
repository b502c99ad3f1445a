// Record files over the handles' host-side buffers: positions and counts in records of 1
// or 2 bytes.
#include "platform/files.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/open_file.h"

namespace {

// Turns record numbers and counts into byte offsets and lengths for the buffered handle calls, and
// byte results back into whole records. Opening sets the record size and handle that the other
// operations rely on, and those check the handle first. Failures go to IoFailed; when it returns,
// functions with a result give 0 or true instead.
bool IsOpen(const RecordFile& file, CallSite at) {
  if (file.handle >= 0) return true;
  IoFailed(kFileNotOpen, at);
  return false;
}

// Size in bytes, or -1 after IoFailed.
int64_t FileSize(const RecordFile& file, CallSite at) {
  int64_t size = 0;
  uint16_t code = BufferedSize(file.handle, size);
  if (code == kIoOk) return size;
  IoFailed(code, at);
  return -1;
}

// Reads up to size bytes, as many calls as the host needs; the bytes read, or -1 after
// IoFailed.
int64_t ReadUpTo(int32_t handle, uint8_t* buffer, size_t size, CallSite at) {
  size_t done = 0;
  while (done < size) {
    size_t got = 0;
    uint16_t code = BufferedRead(handle, buffer + done, size - done, got);
    if (code != kIoOk) {
      IoFailed(code, at);
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

}  // namespace

void OpenRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  // A failed open leaves -1 here, which makes later operations report kFileNotOpen.
  file.handle = OpenExistingFile(name, at);
}

void CreateRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = CreateFile(name, at);
}

void SeekRecord(RecordFile& file, int32_t n, CallSite at) {
  if (!IsOpen(file, at)) return;
  // Widened before multiplying: record 1,500,000,000 of 2 bytes lies at byte 3,000,000,000, past
  // the int32_t range.
  uint16_t code = BufferedSeek(file.handle, static_cast<int64_t>(n) * file.recordSize);
  if (code != kIoOk) IoFailed(code, at);
}

int32_t RecordCount(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  int64_t size = FileSize(file, at);
  return size < 0 ? 0 : static_cast<int32_t>(size / file.recordSize);
}

bool AtEnd(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return true;
  int64_t position = 0;
  uint16_t code = BufferedPosition(file.handle, position);
  if (code != kIoOk) {
    IoFailed(code, at);
    // True on failure too, so that a loop reading until the end stops when I/O checking is off.
    return true;
  }
  int64_t size = FileSize(file, at);
  return size < 0 || position >= size;
}

void ReadRecords(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  int64_t got = ReadUpTo(file.handle, static_cast<uint8_t*>(buffer), wanted, at);
  // A got of -1 was reported already; reporting again would replace its code with kShortRead.
  if (got >= 0 && static_cast<size_t>(got) < wanted) IoFailed(kShortRead, at);
}

uint16_t ReadRecordsCounted(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  int64_t got = ReadUpTo(file.handle, static_cast<uint8_t*>(buffer), wanted, at);
  // A trailing part of a record is not counted: 5 bytes at size 2 give 2, though buffer holds the
  // fifth.
  return got < 0 ? 0 : static_cast<uint16_t>(got / file.recordSize);
}

void WriteRecords(RecordFile& file, const void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  size_t wanted = static_cast<size_t>(count) * file.recordSize;
  uint16_t code = BufferedWrite(file.handle, buffer, wanted, at);
  if (code != kIoOk) IoFailed(code, at);
}

void CloseRecordFile(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return;
  uint16_t code = BufferedClose(file.handle);
  // Cleared even when the close failed, and before IoFailed, so a second close cannot reach a
  // reused handle.
  file.handle = -1;
  if (code != kIoOk) IoFailed(code, at);
}
