// Find-first with the directory attribute: ordinary files and directories are found,
// hidden ones (host names starting with ".") are not; names that case twins share, neither.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/directories.h"
#include "platform/posix/dos_path.h"
#include "platform/posix/dos_wildcard.h"
#include "platform/posix/held_directories.h"
#include "platform/posix/host_calls.h"

namespace {

bool IsHidden(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

// 0 when a visible entry of dir matches the pattern, else 18.
uint16_t FindMatch(const std::string& dir, const std::string& pattern) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return kPathNotFound;
  uint16_t code = kNoMoreFiles;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (!IsHidden(name) && MatchesDosPattern(pattern, name)) {
      code = kIoOk;
      break;
    }
  }
  closedir(stream);
  return code;
}

}  // namespace

// A name that is not there is 2, a pattern that finds nothing 18, a missing directory 3.
// A root (C:\, or the bare drive C:) is no entry of any directory: 18.
uint16_t FindEntry(TextView path) {
  bool bareDrive = path.length == 2 && path.chars[1] == ':';
  HostPath entry = ResolveDosPath(path, kHostDirectoryPathLength);
  if (entry.otherDrive || entry.refused) return kPathNotFound;
  if (bareDrive || entry.isRoot) return kNoMoreFiles;
  if (!entry.parentFound) return kPathNotFound;
  if (HasWildcards(entry.leaf)) return FindMatch(entry.parent, entry.leaf);
  if (!entry.leafFound || IsHidden(entry.leaf)) return kFileNotFound;
  // A directory found by its whole path is the one decided on: held from now on.
  if (!HostConfined() && !entry.inCurrent) {
    struct stat info;
    if (stat(entry.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      HoldDirectory(open(entry.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), entry.byName);
  }
  return kIoOk;
}
