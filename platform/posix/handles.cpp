// The handles beneath the shared file services on the host: files opened by DOS name, host
// errors as DOS codes, and every read, write and seek through the handle's host-side buffer.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/files.h"
#include "platform/files/backend.h"
#include "platform/posix/creation_mode.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"
#include "platform/posix/made_files.h"
#include "platform/posix/presented_files.h"
#include "platform/posix/scratch_files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// The running program's own file may well be reached through a link (the kernel's
// /proc/self/exe, a tool's link to the installer it runs); it is only ever read.
bool IsOwnExecutable(TextView name) {
  return Equal(OwnExecutablePath(), name);
}

// Reading follows no link in the last component (but to the program's own file), so a link
// swapped in for a file the installer made is not read instead; creating never writes
// through one. A scratch file is read from the handle held on it, and any other file this
// program made is read only while its name still leads to that file.
int32_t Open(TextView name, bool create, CallSite at) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (file.otherDrive || file.refused) {
    IoFailed(kPathNotFound, at);
    return -1;
  }
  int64_t base = 0;
  int fd = -1;
  // Creating a presented name makes it an ordinary file again.
  if (create) ErasePresented(file);
  const int readFlags = IsOwnExecutable(name) ? O_RDONLY : O_RDONLY | O_NOFOLLOW;
  if (create)
    fd = HostCreateFile(HostName(file), CreationMode(file.leaf));
  else if (!OpenPresented(file, fd, base) && !OpenScratchFile(file, fd))
    fd = HostOpen(HostName(file), readFlags);
  if (fd < 0) {
    IoFailed(DosCodeForHostError(errno, HostAction::kFile, file.parentFound), at);
    return -1;
  }
  if (create) {
    NoteMadeFile(file.path, fd);
  } else if (!IsTheMadeFile(file.path, fd)) {
    // Ours is gone from that name; what stands there now is someone else's.
    HostClose(fd);
    IoFailed(kFileNotFound, at);
    return -1;
  }
  // A directory is no file to DOS, although the host opens it for reading.
  struct stat info;
  if (fstat(fd, &info) != 0) info = {};  // unknown: the handle stays unbuffered
  if (S_ISDIR(info.st_mode)) {
    HostClose(fd);
    IoFailed(kAccessDenied, at);
    return -1;
  }
  uint16_t code = StartBuffering(fd, info, create, base);
  if (code != kIoOk) IoFailed(code, at);
  return fd;
}

bool Succeeded(uint16_t code, CallSite at) {
  if (code == kIoOk) return true;
  IoFailed(code, at);
  return false;
}

// A host size or position as DOS keeps it, below 2 GB.
int32_t DosOffset(int64_t offset) {
  return offset > INT32_MAX ? INT32_MAX : static_cast<int32_t>(offset);
}

}  // namespace

int32_t OpenHandle(TextView name, CallSite at) {
  return Open(name, false, at);
}

int32_t CreateHandle(TextView name, CallSite at) {
  return Open(name, true, at);
}

// As many buffered reads as the host needs: one that moves nothing is the end of the file.
int32_t ReadHandle(int32_t handle, void* buffer, uint32_t count, CallSite at) {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    size_t got = 0;
    if (!Succeeded(BufferedRead(handle, to + done, count - done, got), at)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<int32_t>(done);
}

bool WriteHandle(int32_t handle, const void* buffer, uint32_t count, CallSite at) {
  return Succeeded(BufferedWrite(handle, buffer, count, at), at);
}

// The host copies without the scratch: in the kernel, or through its own larger buffer.
int32_t CopyHandleBytes(int32_t from, int32_t to, uint32_t count, uint8_t*, uint16_t, CallSite at) {
  size_t copied = 0;
  if (!Succeeded(BufferedCopy(from, to, count, copied, at), at)) return -1;
  return static_cast<int32_t>(copied);
}

bool SeekHandle(int32_t handle, int32_t position, CallSite at) {
  return Succeeded(BufferedSeek(handle, position), at);
}

int32_t HandleSize(int32_t handle, int32_t& position, CallSite at) {
  int64_t here = 0;
  if (!Succeeded(BufferedPosition(handle, here), at)) return -1;
  position = DosOffset(here);
  int64_t size = 0;
  if (!Succeeded(BufferedSize(handle, size), at)) return -1;
  return DosOffset(size);
}

bool CloseHandle(int32_t handle, CallSite at) {
  return Succeeded(BufferedClose(handle), at);
}

void ReleaseHandle(int32_t handle) {
  BufferedClose(handle);
}
