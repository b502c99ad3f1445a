// The host-error table: errno values as DOS codes, device errors as 150 + n.
#include "platform/posix/host_errors.h"

#include <cerrno>

#include "platform/io_check.h"

namespace {
constexpr uint16_t kNotSameDevice = 17;
}

uint16_t DosCodeForHostError(int error, HostAction action, bool parentFound) {
  switch (error) {
    case ENOENT:
      if (action == HostAction::kFile && parentFound) return kFileNotFound;
      return kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
    case EBADF:  // a handle used against its mode, e.g. a write to a file opened read-only
    case EINVAL:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // DOS has no "disk full" for creating a name: it refuses access.
      return action == HostAction::kWrite ? kShortWrite : kAccessDenied;
    case EXDEV:
      return kNotSameDevice;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDriveNotReady;
    case EIO:
    default:
      return kGeneralFailure;
  }
}
