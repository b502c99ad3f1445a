// Making and changing directories, and the current directory as DOS writes it. The host has
// one drive, C:, whose current directory is the process's.
#include "platform/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/backend.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/host_errors.h"

void MakeDirectory(TextView path, CallSite at) {
  HostPath directory = ResolveDosPath(path, kHostDirectoryPathLength);
  if (directory.otherDrive) return IoFailed(kPathNotFound, at);
  if (HostMakeDirectory(HostName(directory), 0755) != 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kDirectory), at);
}

void ChangeDirectory(TextView path, CallSite at) {
  if (path.length == 0) return;
  if (path.length >= 2 && path.chars[1] == ':') {
    if (UpCase(path.chars[0]) != 'C') return IoFailed(kInvalidDrive, at);
    if (path.length == 2) return;  // C: is the default drive already
  }
  HostPath directory = ResolveDosPath(path, kHostDirectoryPathLength);
  if (HostChangeDirectory(HostName(directory)) != 0)
    IoFailed(DosCodeForHostError(errno, HostAction::kDirectory), at);
}

void EnterSubdirectory(TextView name, CallSite at) {
  HostPath directory = ResolveDosPath(name, kHostDirectoryPathLength);
  if (directory.otherDrive) return IoFailed(kPathNotFound, at);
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
