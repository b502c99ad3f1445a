// DOS files: record files (records of 1 or 2 bytes) and byte streams through a 128-byte
// buffer. Every operation runs with I/O checking (io_check.h).
#pragma once

#include <cstdint>

#include "platform/io_check.h"
#include "platform/text.h"

constexpr uint8_t kMaxFileNameLength = 79;  // longer names are cut

struct RecordFile {
  int32_t handle;      // -1 when closed
  uint8_t recordSize;  // 1 or 2
};

// Opens an existing file for reading only, at position 0 (read-only files open too).
void OpenRecordFile(RecordFile& file, TextView name, uint8_t recordSize,
                    CallSite at = CallSite::Here());
// Creates the file, or truncates it to 0 bytes.
void CreateRecordFile(RecordFile& file, TextView name, uint8_t recordSize,
                      CallSite at = CallSite::Here());
// Position := n x record size bytes.
void SeekRecord(RecordFile& file, int32_t n, CallSite at = CallSite::Here());
// Whole records in the file; the position does not move.
int32_t RecordCount(RecordFile& file, CallSite at = CallSite::Here());
// Position >= size, in bytes.
bool AtEnd(RecordFile& file, CallSite at = CallSite::Here());
// Exactly count records; fewer is 100 (read) or 101 (write, disk full).
void ReadRecords(RecordFile& file, void* buffer, uint16_t count, CallSite at = CallSite::Here());
void WriteRecords(RecordFile& file, const void* buffer, uint16_t count,
                  CallSite at = CallSite::Here());
// Up to count records; returns the whole records read (a partial last one lands uncounted).
uint16_t ReadRecordsCounted(RecordFile& file, void* buffer, uint16_t count,
                            CallSite at = CallSite::Here());
void CloseRecordFile(RecordFile& file, CallSite at = CallSite::Here());

constexpr unsigned kByteStreamBufferSize = 128;

enum class StreamMode : uint8_t { kClosed, kReading, kWriting };

struct ByteStream {
  int32_t handle;
  StreamMode mode;
  uint8_t next;  // index of the next byte in buffer
  uint8_t fill;  // bytes valid in buffer (reading) or waiting to be written (writing)
  bool ended;    // reading: the file has no more bytes
  uint8_t buffer[kByteStreamBufferSize];
};

// Opens an existing file read-only; creates or truncates a file for writing.
void OpenByteStream(ByteStream& stream, TextView name, CallSite at = CallSite::Here());
void CreateByteStream(ByteStream& stream, TextView name, CallSite at = CallSite::Here());
// Refills the buffer and returns the next byte, or 26 past the end. Use ReadByte.
uint8_t ReadByteRefill(ByteStream& stream, CallSite at);
// Writes out a full buffer and stores the byte. Use WriteByte.
void WriteByteFlush(ByteStream& stream, uint8_t byte, CallSite at);
// Writes out the buffer (if writing) and closes.
void CloseByteStream(ByteStream& stream, CallSite at = CallSite::Here());

// Next byte, untranslated (13, 10 and 26 are data); past the end 26, no error.
inline uint8_t ReadByte(ByteStream& stream, CallSite at = CallSite::Here()) {
  if (stream.mode == StreamMode::kReading && stream.next < stream.fill)
    return stream.buffer[stream.next++];
  return ReadByteRefill(stream, at);
}

// The buffer is written when full and on close; a short write is 101.
inline void WriteByte(ByteStream& stream, uint8_t byte, CallSite at = CallSite::Here()) {
  if (stream.mode == StreamMode::kWriting && stream.fill < kByteStreamBufferSize) {
    stream.buffer[stream.fill++] = byte;
    return;
  }
  WriteByteFlush(stream, byte, at);
}

// count bytes from one stream to the other, as count times WriteByte(to, ReadByte(from))
// gives them (byte 26 past the end of from), but file to file where the backend can; a
// count of 0 or less copies nothing, and a failure ends the copy.
void CopyStreamBytes(ByteStream& from, ByteStream& to, int32_t count,
                     CallSite at = CallSite::Here());

// A scratch file the program has just made (created or truncated) under name: erased, with
// any failure ignored, when the run ends through a run-time error or, on the host, SIGTERM
// or SIGHUP. Nothing else erases it: not Ctrl-Break, not a normal end. At most two at once.
void ClaimScratchFile(TextView name);
// The claim on name ends, once the program has erased or renamed the file itself.
void ReleaseScratchFile(TextView name);

// Deletes a closed file.
void EraseFile(TextView name, CallSite at = CallSite::Here());
// Renames; an existing new name is 5.
void ChangeFileName(TextView oldName, TextView newName, CallSite at = CallSite::Here());
