// Opening and creating files by DOS name: resolution, host errors as DOS codes.
#include "platform/posix/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/creation_mode.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/file_buffers.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"

namespace {

int32_t Open(TextView name, int flags, CallSite at) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (file.otherDrive) {
    IoFailed(kPathNotFound, at);
    return -1;
  }
  int fd = HostOpen(file.path.c_str(), flags, CreationMode(file.leaf));
  if (fd < 0) {
    IoFailed(DosCodeForHostError(errno, HostAction::kFile, file.parentFound), at);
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
  uint16_t code = StartBuffering(fd, info, (flags & O_ACCMODE) != O_RDONLY);
  if (code != kIoOk) IoFailed(code, at);
  return fd;
}

}  // namespace

int32_t OpenExistingFile(TextView name, CallSite at) {
  return Open(name, O_RDONLY, at);
}

int32_t CreateFile(TextView name, CallSite at) {
  return Open(name, O_RDWR | O_CREAT | O_TRUNC, at);
}
