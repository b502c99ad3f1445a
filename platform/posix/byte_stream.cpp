// Byte streams: each 128-byte buffer is one read or write of the handle's host-side buffer;
// the inline fast paths of ReadByte and WriteByte in files.h come here only when the buffer
// is used up or full.
#include "platform/files.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/open_file.h"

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
  if (waiting == 0) return true;
  uint16_t code = BufferedWrite(stream.handle, stream.buffer, waiting, at);
  if (code == kIoOk) return true;
  IoFailed(code, at);
  return false;
}

}  // namespace

void OpenByteStream(ByteStream& stream, TextView name, CallSite at) {
  StartStream(stream, OpenExistingFile(name, at), StreamMode::kReading);
}

void CreateByteStream(ByteStream& stream, TextView name, CallSite at) {
  StartStream(stream, CreateFile(name, at), StreamMode::kWriting);
}

uint8_t ReadByteRefill(ByteStream& stream, CallSite at) {
  if (stream.mode != StreamMode::kReading) {
    IoFailed(stream.mode == StreamMode::kClosed ? kFileNotOpen : kNotOpenForInput, at);
    return kEndOfFileByte;
  }
  if (stream.ended) return kEndOfFileByte;
  size_t got = 0;
  uint16_t code = BufferedRead(stream.handle, stream.buffer, kByteStreamBufferSize, got);
  if (code != kIoOk) {
    IoFailed(code, at);
    return kEndOfFileByte;
  }
  if (got == 0) {
    stream.ended = true;
    return kEndOfFileByte;
  }
  stream.fill = static_cast<uint8_t>(got);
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
  uint16_t code = BufferedClose(stream.handle);
  stream.handle = -1;
  stream.mode = StreamMode::kClosed;
  if (written && code != kIoOk) IoFailed(code, at);
}
