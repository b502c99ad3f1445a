// Record files over DOS handles: positions and counts in records of 1 or 2 bytes.
#include "platform/dos/dos_handles.h"
#include "platform/files.h"

namespace {

// The seeking, counting, reading, writing and closing calls pass through here first. IoFailed
// returns only with I/O checking off, so each caller still needs a harmless result to give back.
bool IsOpen(const RecordFile& file, CallSite at) {
  if (file.handle >= 0) return true;
  IoFailed(kFileNotOpen, at);
  return false;
}

// Size in bytes with the position kept, or -1 after IoFailed.
int32_t FileSize(const RecordFile& file, int32_t& position, CallSite at) {
  position = SeekHandle(file.handle, SeekFrom::kCurrent, 0, at);
  if (position < 0) return -1;
  // The size is the position reached by seeking to the end, so the old position has to be fetched
  // before this and restored after it.
  int32_t size = SeekHandle(file.handle, SeekFrom::kEnd, 0, at);
  if (size < 0) return -1;
  if (SeekHandle(file.handle, SeekFrom::kStart, position, at) < 0) return -1;
  return size;
}

}  // namespace

void OpenRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  // Set even if the open fails; the handle is then -1 and later calls report kFileNotOpen.
  file.recordSize = recordSize;
  file.handle = OpenHandle(name, at);
}

void CreateRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = CreateHandle(name, at);
}

void SeekRecord(RecordFile& file, int32_t n, CallSite at) {
  if (!IsOpen(file, at)) return;
  SeekHandle(file.handle, SeekFrom::kStart, n * file.recordSize, at);
}

int32_t RecordCount(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  int32_t position;
  int32_t size = FileSize(file, position, at);
  return size < 0 ? 0 : size / file.recordSize;
}

bool AtEnd(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return true;
  int32_t position;
  int32_t size = FileSize(file, position, at);
  // A failure counts as the end, so a loop that reads until AtEnd stops with checking off.
  return size < 0 || position >= size;
}

void ReadRecords(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  // Widened first: 65535 records of 2 bytes are 131070 bytes, too many for 16 bits.
  uint32_t wanted = static_cast<uint32_t>(count) * file.recordSize;
  int32_t got = ReadHandle(file.handle, buffer, wanted, at);
  // A result of -1 has already been reported, so only a short count is reported here.
  if (got >= 0 && static_cast<uint32_t>(got) < wanted) IoFailed(kShortRead, at);
}

uint16_t ReadRecordsCounted(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  uint32_t wanted = static_cast<uint32_t>(count) * file.recordSize;
  int32_t got = ReadHandle(file.handle, buffer, wanted, at);
  // Division drops a partial record: 7 bytes in 2-byte records give 3.
  return got < 0 ? 0 : static_cast<uint16_t>(static_cast<uint32_t>(got) / file.recordSize);
}

void WriteRecords(RecordFile& file, const void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  uint32_t wanted = static_cast<uint32_t>(count) * file.recordSize;
  int32_t done = WriteHandle(file.handle, buffer, wanted, at);
  if (done >= 0 && static_cast<uint32_t>(done) < wanted) IoFailed(kShortWrite, at);
}

void CloseRecordFile(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return;
  int32_t handle = file.handle;
  // Cleared before closing, so the record file counts as closed even when CloseHandle fails, and a
  // second close reports kFileNotOpen.
  file.handle = -1;
  CloseHandle(handle, at);
}
