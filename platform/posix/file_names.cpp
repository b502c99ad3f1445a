// Erasing and renaming files by DOS name; a rename never replaces an existing file.
#include <cerrno>

#include "platform/files.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"
#include "platform/posix/presented_files.h"

void EraseFile(TextView name, CallSite at) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (file.otherDrive) return IoFailed(kPathNotFound, at);
  if (ErasePresented(file)) return;  // the range's own file stays
  if (HostErase(HostName(file)) != 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kFile, file.parentFound), at);
}

void ChangeFileName(TextView oldName, TextView newName, CallSite at) {
  HostPath from = ResolveDosPath(oldName, kMaxFileNameLength);
  HostPath to = ResolveDosPath(newName, kMaxFileNameLength);
  if (from.otherDrive || to.otherDrive) return IoFailed(kPathNotFound, at);
  if (!from.leafFound) return IoFailed(from.parentFound ? kFileNotFound : kPathNotFound, at);
  if (!to.parentFound) return IoFailed(kPathNotFound, at);
  // The new name matches existing names without case, as DOS would see them.
  if (to.leafFound) return IoFailed(kAccessDenied, at);
  if (HostRename(HostName(from), HostName(to)) != 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kFile, to.parentFound), at);
}
