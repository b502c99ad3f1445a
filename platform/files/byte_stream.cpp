// Byte streams over the backend's handles: one raw read or write per 128-byte buffer, or a
// copy from file to file; the inline fast paths of ReadByte and WriteByte in files.h come
// here only when the buffer is used up or full.
#include "platform/files.h"
#include "platform/files/backend.h"

namespace {

constexpr uint8_t kEndOfFileByte = 26;

void StartStream(ByteStream& stream, int32_t handle, StreamMode mode) {
  stream.handle = handle;
  stream.mode = handle >= 0 ? mode : StreamMode::kClosed;
  stream.next = 0;
  stream.fill = 0;
  stream.ended = false;
}

// Writes out what the buffer holds; false after IoFailed.
bool WriteOutBuffer(ByteStream& stream, CallSite at) {
  uint8_t waiting = stream.fill;
  stream.fill = 0;
  return waiting == 0 || WriteHandle(stream.handle, stream.buffer, waiting, at);
}

}  // namespace

void OpenByteStream(ByteStream& stream, TextView name, CallSite at) {
  StartStream(stream, OpenHandle(name, at), StreamMode::kReading);
}

void CreateByteStream(ByteStream& stream, TextView name, CallSite at) {
  StartStream(stream, CreateHandle(name, at), StreamMode::kWriting);
}

uint8_t ReadByteRefill(ByteStream& stream, CallSite at) {
  if (stream.mode != StreamMode::kReading) {
    IoFailed(stream.mode == StreamMode::kClosed ? kFileNotOpen : kNotOpenForInput, at);
    return kEndOfFileByte;
  }
  if (stream.ended) return kEndOfFileByte;
  int32_t n = ReadHandle(stream.handle, stream.buffer, kByteStreamBufferSize, at);
  if (n < 0) return kEndOfFileByte;
  if (n == 0) {
    stream.ended = true;
    return kEndOfFileByte;
  }
  stream.fill = static_cast<uint8_t>(n);
  stream.next = 1;
  return stream.buffer[0];
}

void WriteByteFlush(ByteStream& stream, uint8_t byte, CallSite at) {
  if (stream.mode != StreamMode::kWriting) {
    IoFailed(stream.mode == StreamMode::kClosed ? kFileNotOpen : kNotOpenForOutput, at);
    return;
  }
  if (stream.fill == kByteStreamBufferSize && !WriteOutBuffer(stream, at)) return;
  stream.buffer[stream.fill++] = byte;
}

void CloseByteStream(ByteStream& stream, CallSite at) {
  if (stream.mode == StreamMode::kClosed) {
    IoFailed(kFileNotOpen, at);
    return;
  }
  bool written = stream.mode != StreamMode::kWriting || WriteOutBuffer(stream, at);
  int32_t handle = stream.handle;
  stream.handle = -1;
  stream.mode = StreamMode::kClosed;
  // After a failed write that failure is the one reported; the handle is given back anyway.
  if (written)
    CloseHandle(handle, at);
  else
    ReleaseHandle(handle);
}

// Once the source's buffer is used up, the target's is written out and the backend copies
// the rest from file to file. Bytes still in the source's buffer, and byte 26 past its end,
// go through the stream functions.
void CopyStreamBytes(ByteStream& from, ByteStream& to, int32_t count, CallSite at) {
  while (count > 0) {
    if (from.mode == StreamMode::kReading && to.mode == StreamMode::kWriting &&
        from.next >= from.fill && !from.ended) {
      // The source's buffer is empty here, so it serves as the copy's scratch.
      if (!WriteOutBuffer(to, at)) return;
      int32_t copied = CopyHandleBytes(from.handle, to.handle, static_cast<uint32_t>(count),
                                       from.buffer, kByteStreamBufferSize, at);
      if (copied < 0) return;
      count -= copied;
      from.ended = count > 0;  // a copy comes short only at the end of the file
    } else {
      WriteByte(to, ReadByte(from, at), at);
      --count;
    }
  }
}
