// Erasing and renaming files by DOS name; a rename never replaces an existing file. A
// scratch file is erased and renamed by the handle held on it.
#include <cerrno>

#include "platform/files.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"
#include "platform/posix/made_files.h"
#include "platform/posix/presented_files.h"
#include "platform/posix/scratch_files.h"

void EraseFile(TextView name, CallSite at) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (file.otherDrive || file.refused) return IoFailed(kPathNotFound, at);
  if (ErasePresented(file)) return;  // the range's own file stays
  int error = 0;
  if (!EraseScratchFile(file, error)) {
    error = HostErase(HostName(file)) == 0 ? 0 : errno;
    if (error == 0) ForgetMadeFile(file.path);
  }
  if (error != 0) IoFailed(DosCodeForHostError(error, HostAction::kFile, file.parentFound), at);
}

void ChangeFileName(TextView oldName, TextView newName, CallSite at) {
  HostPath from = ResolveDosPath(oldName, kMaxFileNameLength);
  HostPath to = ResolveDosPath(newName, kMaxFileNameLength);
  if (from.otherDrive || to.otherDrive || from.refused || to.refused)
    return IoFailed(kPathNotFound, at);
  if (!from.leafFound) return IoFailed(from.parentFound ? kFileNotFound : kPathNotFound, at);
  if (!to.parentFound) return IoFailed(kPathNotFound, at);
  // The new name matches existing names without case, as DOS would see them.
  if (to.leafFound) return IoFailed(kAccessDenied, at);
  int error = 0;
  if (!RenameScratchFile(from, to, error)) {
    error = HostRename(HostName(from), HostName(to)) == 0 ? 0 : errno;
    if (error == 0) MoveMadeFile(from.path, to.path);
  }
  if (error != 0) IoFailed(DosCodeForHostError(error, HostAction::kFile, to.parentFound), at);
}
