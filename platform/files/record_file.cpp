// Record files over the backend's handles: positions and counts in records of 1 or 2 bytes.
#include "platform/files.h"
#include "platform/files/backend.h"

namespace {

// A handle of -1, left by a failed open or by CloseRecordFile, is caught here before it can reach
// the backend.
bool IsOpen(const RecordFile& file, CallSite at) {
  if (file.handle >= 0) return true;
  IoFailed(kFileNotOpen, at);
  return false;
}

// The product is formed in 32 bits, since a 16-bit count of 2-byte records can reach 131070 bytes.
uint32_t BytesOf(const RecordFile& file, uint16_t records) {
  return static_cast<uint32_t>(records) * file.recordSize;
}

}  // namespace

void OpenRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = OpenHandle(name, at);
}

void CreateRecordFile(RecordFile& file, TextView name, uint8_t recordSize, CallSite at) {
  file.recordSize = recordSize;
  file.handle = CreateHandle(name, at);
}

void SeekRecord(RecordFile& file, int32_t n, CallSite at) {
  if (!IsOpen(file, at)) return;
  // Multiplying as unsigned makes an oversized product wrap, where signed overflow would be
  // undefined; n = -1 with 2-byte records still comes out as -2.
  SeekHandle(file.handle, static_cast<int32_t>(static_cast<uint32_t>(n) * file.recordSize), at);
}

int32_t RecordCount(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  int32_t position;
  int32_t size = HandleSize(file.handle, position, at);
  return size < 0 ? 0 : size / file.recordSize;
}

bool AtEnd(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return true;
  int32_t position;
  int32_t size = HandleSize(file.handle, position, at);
  // The size is tested first because position may be unset after a failure.
  return size < 0 || position >= size;
}

void ReadRecords(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  uint32_t wanted = BytesOf(file, count);
  int32_t got = ReadHandle(file.handle, buffer, wanted, at);
  // With 2-byte records, a count of 10 wants 20 bytes; getting 15 is a short read, though 7 whole
  // records are already in the buffer.
  if (got >= 0 && static_cast<uint32_t>(got) < wanted) IoFailed(kShortRead, at);
}

uint16_t ReadRecordsCounted(RecordFile& file, void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return 0;
  int32_t got = ReadHandle(file.handle, buffer, BytesOf(file, count), at);
  return got < 0 ? 0 : static_cast<uint16_t>(static_cast<uint32_t>(got) / file.recordSize);
}

void WriteRecords(RecordFile& file, const void* buffer, uint16_t count, CallSite at) {
  if (!IsOpen(file, at)) return;
  // The result can be ignored: the backend itself reports a short write as 101.
  WriteHandle(file.handle, buffer, BytesOf(file, count), at);
}

void CloseRecordFile(RecordFile& file, CallSite at) {
  if (!IsOpen(file, at)) return;
  int32_t handle = file.handle;
  // The handle is gone even if closing fails, so forgetting it first prevents its reuse.
  file.handle = -1;
  CloseHandle(handle, at);
}
