// Read-ahead and write-behind buffers of the open files, kept by handle. A buffer holds
// either bytes read ahead or bytes held back, never both.
#include "platform/posix/file_buffers.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

struct OpenFile {
  bool open = false;
  bool regular = false;
  bool writable = false;
  bool buffered = false;  // a regular file open once in this process
  dev_t device = 0;
  ino_t inode = 0;
  int64_t base = 0;          // where the file starts in the host's file (a presented range)
  int64_t hostPosition = 0;  // where the host's file position stands, from base
  int64_t size = 0;          // buffered: the size as this handle made it, held back bytes aside
  std::unique_ptr<uint8_t[]> bytes;
  size_t next = 0;  // read ahead: bytes[next, fill) are still to be delivered
  size_t fill = 0;
  size_t pending = 0;  // held back: bytes[0, pending) are still to be written
  CallSite pendingAt{"", 0};
};

std::vector<OpenFile> files;  // by handle

uint16_t ReadFailure() {
  return DosCodeForHostError(errno, HostAction::kRead);
}

// A forked copy of this process leaves the held-back bytes to the parent, which owns them.
void ForgetPendingInChild() {
  for (OpenFile& file : files) file.pending = 0;
}

// The entry of a handle; one this layer did not open is taken as open and unbuffered, so
// the host answers for it (a bad handle fails there). nullptr for a negative handle.
OpenFile* FileOf(int32_t handle) {
  if (handle < 0) return nullptr;
  if (static_cast<size_t>(handle) >= files.size()) files.resize(static_cast<size_t>(handle) + 1);
  OpenFile& file = files[static_cast<size_t>(handle)];
  if (!file.open) {
    file.open = true;
    file.regular = false;
    file.buffered = false;
    file.base = 0;
    off_t position = lseek(handle, 0, SEEK_CUR);
    file.hostPosition = position < 0 ? 0 : position;
  }
  return &file;
}

uint16_t WriteAll(OpenFile& file, int32_t handle, const uint8_t* data, size_t size) {
  size_t done = 0;
  uint16_t code = kIoOk;
  while (done < size) {
    ssize_t n = HostWrite(handle, data + done, size - done);
    if (n < 0) {
      code = DosCodeForHostError(errno, HostAction::kWrite);
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  file.hostPosition += static_cast<int64_t>(done);
  if (file.hostPosition > file.size) file.size = file.hostPosition;
  if (code == kIoOk && done < size) code = kShortWrite;
  return code;
}

// The held-back bytes are gone after this, written or not: a failed DOS write drops its
// buffer too.
uint16_t WriteOut(OpenFile& file, int32_t handle) {
  size_t waiting = file.pending;
  file.pending = 0;
  if (waiting == 0) return kIoOk;
  return WriteAll(file, handle, file.bytes.get(), waiting);
}

// Moves the host position back to the first byte not yet delivered.
uint16_t DropReadAhead(OpenFile& file, int32_t handle) {
  size_t unread = file.fill - file.next;
  file.next = file.fill = 0;
  if (unread == 0) return kIoOk;
  int64_t position = file.hostPosition - static_cast<int64_t>(unread);
  if (lseek(handle, file.base + position, SEEK_SET) < 0) return ReadFailure();
  file.hostPosition = position;
  return kIoOk;
}

// Handles open on the same file would each miss what the other holds, so none of them
// buffers any more.
uint16_t StopBufferingSameFile(OpenFile& opened, int32_t handle) {
  uint16_t first = kIoOk;
  for (size_t other = 0; other < files.size(); ++other) {
    OpenFile& file = files[other];
    if (other == static_cast<size_t>(handle) || !file.open || !file.regular ||
        file.device != opened.device || file.inode != opened.inode)
      continue;
    uint16_t written = WriteOut(file, static_cast<int32_t>(other));
    uint16_t moved = DropReadAhead(file, static_cast<int32_t>(other));
    if (first == kIoOk) first = written != kIoOk ? written : moved;
    file.buffered = false;
    opened.buffered = false;
  }
  return first;
}

}  // namespace

uint16_t StartBuffering(int32_t handle, const struct stat& info, bool writable, int64_t base) {
  static bool forkHandled = false;
  if (!forkHandled) forkHandled = pthread_atfork(nullptr, nullptr, ForgetPendingInChild) == 0;
  if (handle < 0) return kIoOk;
  if (static_cast<size_t>(handle) >= files.size()) files.resize(static_cast<size_t>(handle) + 1);
  OpenFile* file = &files[static_cast<size_t>(handle)];
  file->open = true;
  file->regular = S_ISREG(info.st_mode);
  file->writable = writable;
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->base = base;
  file->hostPosition = 0;
  file->size = info.st_size > base ? info.st_size - base : 0;
  file->next = file->fill = file->pending = 0;
  file->buffered = file->regular;
  uint16_t code = kIoOk;
  if (file->regular) code = StopBufferingSameFile(*file, handle);
  if (file->buffered && !file->bytes) file->bytes.reset(new uint8_t[kBufferBytes]);
  return code;
}

uint16_t BufferedRead(int32_t handle, void* out, size_t size, size_t& got) {
  got = 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kRead);
  uint8_t* to = static_cast<uint8_t*>(out);
  if (!file->buffered) {
    // One host call, as the DOS read would make.
    ssize_t n = HostRead(handle, to, size);
    if (n < 0) return ReadFailure();
    file->hostPosition += n;
    got = static_cast<size_t>(n);
    return kIoOk;
  }
  if (uint16_t code = WriteOut(*file, handle); code != kIoOk) return code;
  while (got < size) {
    if (file->next < file->fill) {
      size_t n = file->fill - file->next;
      if (n > size - got) n = size - got;
      std::memcpy(to + got, file->bytes.get() + file->next, n);
      file->next += n;
      got += n;
      continue;
    }
    // What fills the buffer or more goes straight to the caller.
    bool direct = size - got >= kBufferBytes;
    ssize_t n = direct ? HostRead(handle, to + got, size - got)
                       : HostRead(handle, file->bytes.get(), kBufferBytes);
    if (n < 0) return ReadFailure();
    if (n == 0) break;
    file->hostPosition += n;
    if (direct) {
      got += static_cast<size_t>(n);
    } else {
      file->next = 0;
      file->fill = static_cast<size_t>(n);
    }
  }
  return kIoOk;
}

uint16_t BufferedWrite(int32_t handle, const void* data, size_t size, CallSite at) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kWrite);
  const uint8_t* from = static_cast<const uint8_t*>(data);
  // A handle open for reading only fails at once, as the host tells.
  if (!file->buffered || !file->writable) return WriteAll(*file, handle, from, size);
  if (uint16_t code = DropReadAhead(*file, handle); code != kIoOk) return code;
  if (file->pending + size > kBufferBytes) {
    if (uint16_t code = WriteOut(*file, handle); code != kIoOk) return code;
  }
  if (size >= kBufferBytes) return WriteAll(*file, handle, from, size);
  std::memcpy(file->bytes.get() + file->pending, from, size);
  file->pending += size;
  file->pendingAt = at;
  return kIoOk;
}

namespace {

// The kernel's ways of saying it cannot copy between these two files.
bool CopyRefused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The copy through memory, a buffer-full per read and write.
uint16_t CopyThroughMemory(int32_t from, int32_t to, size_t size, size_t& copied, CallSite at) {
  static std::unique_ptr<uint8_t[]> scratch(new uint8_t[kBufferBytes]);
  while (copied < size) {
    size_t want = size - copied < kBufferBytes ? size - copied : kBufferBytes;
    size_t got = 0;
    if (uint16_t code = BufferedRead(from, scratch.get(), want, got); code != kIoOk) return code;
    if (got == 0) break;
    if (uint16_t code = BufferedWrite(to, scratch.get(), got, at); code != kIoOk) return code;
    copied += got;
  }
  return kIoOk;
}

}  // namespace

uint16_t BufferedCopy(int32_t fromHandle, int32_t toHandle, size_t size, size_t& copied,
                      CallSite at) {
  copied = 0;
  if (FileOf(fromHandle) == nullptr || FileOf(toHandle) == nullptr)
    return DosCodeForHostError(EBADF, HostAction::kRead);
  OpenFile& from = files[static_cast<size_t>(fromHandle)];  // both entries exist by now
  OpenFile& to = files[static_cast<size_t>(toHandle)];
  if (uint16_t code = WriteOut(from, fromHandle); code != kIoOk) return code;
  if (from.next < from.fill) {
    size_t n = from.fill - from.next;
    if (n > size) n = size;
    if (uint16_t code = BufferedWrite(toHandle, from.bytes.get() + from.next, n, at); code != kIoOk)
      return code;
    from.next += n;
    copied = n;
  }
  if (copied == size) return kIoOk;
  if (uint16_t code = WriteOut(to, toHandle); code != kIoOk) return code;
  if (uint16_t code = DropReadAhead(to, toHandle); code != kIoOk) return code;
  while (copied < size) {
    ssize_t n = HostCopyRange(fromHandle, toHandle, size - copied);
    if (n < 0 && CopyRefused(errno))
      return CopyThroughMemory(fromHandle, toHandle, size, copied, at);
    if (n < 0) return DosCodeForHostError(errno, HostAction::kWrite);
    if (n == 0) break;
    from.hostPosition += n;
    to.hostPosition += n;
    if (to.hostPosition > to.size) to.size = to.hostPosition;
    copied += static_cast<size_t>(n);
  }
  return kIoOk;
}

uint16_t BufferedSeek(int32_t handle, int64_t position) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kRead);
  if (uint16_t code = WriteOut(*file, handle); code != kIoOk) return code;
  if (uint16_t code = DropReadAhead(*file, handle); code != kIoOk) return code;
  if (lseek(handle, file->base + position, SEEK_SET) < 0) return ReadFailure();
  file->hostPosition = position;
  return kIoOk;
}

uint16_t BufferedPosition(int32_t handle, int64_t& position) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kRead);
  if (!file->regular) {
    off_t host = lseek(handle, 0, SEEK_CUR);
    if (host < 0) return ReadFailure();
    position = host - file->base;
    return kIoOk;
  }
  position = file->hostPosition - static_cast<int64_t>(file->fill - file->next) +
             static_cast<int64_t>(file->pending);
  return kIoOk;
}

uint16_t BufferedSize(int32_t handle, int64_t& size) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kRead);
  if (!file->buffered) {
    struct stat info;
    if (fstat(handle, &info) != 0) return ReadFailure();
    size = info.st_size - file->base;
    return kIoOk;
  }
  // Held-back bytes go at the host position; a position past the end alone makes no size.
  int64_t end = file->hostPosition + static_cast<int64_t>(file->pending);
  size = file->pending > 0 && end > file->size ? end : file->size;
  return kIoOk;
}

uint16_t BufferedClose(int32_t handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return DosCodeForHostError(EBADF, HostAction::kWrite);
  uint16_t code = WriteOut(*file, handle);
  file->open = false;
  file->next = file->fill = 0;
  if (HostClose(handle) != 0 && code == kIoOk)
    code = DosCodeForHostError(errno, HostAction::kWrite);
  return code;
}

uint16_t FlushAllBuffers(CallSite& failedAt) {
  uint16_t first = kIoOk;
  for (size_t handle = 0; handle < files.size(); ++handle) {
    OpenFile& file = files[handle];
    if (!file.open || file.pending == 0) continue;
    CallSite at = file.pendingAt;
    uint16_t code = WriteOut(file, static_cast<int32_t>(handle));
    if (code != kIoOk && first == kIoOk) {
      first = code;
      failedAt = at;
    }
  }
  return first;
}
