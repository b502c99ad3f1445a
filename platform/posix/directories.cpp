// Making and changing directories, and the current directory as DOS writes it. The host has
// one drive, C:, whose current directory is the process's. A directory made, entered or found
// by a whole path is held from then on: the destination the installer decided on at its
// prompt is the one it unpacks into and runs the viewer from.
#include "platform/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/backend.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/held_directories.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"

namespace {

// A directory named by its whole path (not by a name in the current one), as the host has it.
bool WorthHolding(const HostPath& directory) {
  return !HostConfined() && !directory.inCurrent && !directory.isRoot && !directory.byName.empty();
}

}  // namespace

void MakeDirectory(TextView path, CallSite at) {
  HostPath directory = ResolveDosPath(path, kHostDirectoryPathLength);
  if (directory.otherDrive || directory.refused) return IoFailed(kPathNotFound, at);
  if (HostMakeDirectory(HostName(directory), 0755) != 0)
    return IoFailed(DosCodeForHostError(errno, HostAction::kDirectory), at);
  if (!WorthHolding(directory)) return;
  // Ours, just made: a directory someone swapped in since is not taken for it.
  int fd = open(HostName(directory), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_uid == geteuid())
    HoldDirectory(fd, directory.byName);
  else if (fd >= 0)
    close(fd);
}

void ChangeDirectory(TextView path, CallSite at) {
  if (path.length == 0) return;
  if (path.length >= 2 && path.chars[1] == ':') {
    if (UpCase(path.chars[0]) != 'C') return IoFailed(kInvalidDrive, at);
    if (path.length == 2) return;  // C: is the default drive already
  }
  HostPath directory = ResolveDosPath(path, kHostDirectoryPathLength);
  if (directory.refused) return IoFailed(kPathNotFound, at);
  if (HostChangeDirectory(HostName(directory)) != 0)
    return IoFailed(DosCodeForHostError(errno, HostAction::kDirectory), at);
  if (WorthHolding(directory))
    HoldDirectory(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC), directory.byName);
}

void EnterSubdirectory(TextView name, CallSite at) {
  HostPath directory = ResolveDosPath(name, kHostDirectoryPathLength);
  if (directory.otherDrive || directory.refused) return IoFailed(kPathNotFound, at);
  if (HostEnterSubdirectory(HostName(directory)) != 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kDirectory), at);
}

Text CurrentDirectory() {
  Text result;
  Assign(result, Lit("C:\\"));
  bool first = true;
  for (const std::string& component : CurrentComponents()) {
    if (!first) Append(result, static_cast<uint8_t>('\\'));
    first = false;
    for (char ch : component) Append(result, static_cast<uint8_t>(ch));
  }
  return result;
}

uint8_t DefaultDrive() {
  return 'C';
}

bool DirectoryOfDrive(uint8_t drive, Text& below) {
  Clear(below);
  if (drive != 'C') return false;
  Text current = CurrentDirectory();
  constexpr uint8_t kRootLength = 3;  // "C:\"
  for (uint8_t i = kRootLength; i < current.length; ++i) Append(below, current.chars[i]);
  return true;
}
