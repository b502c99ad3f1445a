// The held directories: handles opened once, compared with what a path names by device and
// inode, and reached again through /proc/self/fd so no name on the way is looked up again.
#include "platform/posix/held_directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/dos_path.h"

namespace {

// Slot 0 is the start directory's; the destination and the few the engine enters take the
// others in turn. A run needs far fewer; the tests' many drives need the bound.
constexpr size_t kHeldMax = 16;

HeldDirectory held[kHeldMax] = {};
bool used[kHeldMax] = {};
size_t nextSlot = 1;

std::vector<std::string> ComponentsOf(const std::string& hostPath) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < hostPath.size()) {
    size_t slash = hostPath.find('/', start);
    if (slash == std::string::npos) slash = hostPath.size();
    if (slash > start) parts.push_back(hostPath.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool StillLinked(const HeldDirectory& directory) {
  struct stat info;
  return fstat(directory.fd, &info) == 0 && info.st_nlink > 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void HoldDirectory(int fd, const std::string& hostPath, bool forTheWholeRun) {
  if (fd < 0) return;
  struct stat info, other;
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    close(fd);
    return;
  }
  // One handle per directory and path: the one held already stays.
  for (size_t k = 0; k < kHeldMax; ++k) {
    if (used[k] && held[k].hostPath == hostPath && fstat(held[k].fd, &other) == 0 &&
        SameFile(info, other)) {
      close(fd);
      return;
    }
  }
  size_t slot = 0;
  if (!forTheWholeRun) {
    slot = nextSlot;
    nextSlot = nextSlot + 1 == kHeldMax ? 1 : nextSlot + 1;
  }
  if (used[slot]) close(held[slot].fd);
  held[slot] =
      HeldDirectory{hostPath, ComponentsOf(hostPath), fd, "/proc/self/fd/" + std::to_string(fd)};
  used[slot] = true;
}

const HeldDirectory* HeldPrefixOf(const std::string& root, const std::vector<std::string>& parts,
                                  size_t& matched) {
  const HeldDirectory* best = nullptr;
  matched = 0;
  const std::vector<std::string> rootParts = ComponentsOf(root);
  for (size_t slot = 0; slot < kHeldMax; ++slot) {
    if (!used[slot]) continue;
    const HeldDirectory& directory = held[slot];
    const size_t below = directory.parts.size();
    if (below < rootParts.size() || below - rootParts.size() > parts.size()) continue;
    if (best != nullptr && below - rootParts.size() <= matched) continue;
    bool same = true;
    for (size_t k = 0; k < rootParts.size() && same; ++k) same = directory.parts[k] == rootParts[k];
    for (size_t k = rootParts.size(); k < below && same; ++k)
      same = SameDosName(directory.parts[k], parts[k - rootParts.size()]);
    if (!same || !StillLinked(directory)) continue;
    best = &directory;
    matched = below - rootParts.size();
  }
  return best;
}

const HeldDirectory* HeldCurrentDirectory() {
  struct stat here, info;
  if (stat(".", &here) != 0) return nullptr;
  for (size_t slot = 0; slot < kHeldMax; ++slot)
    if (used[slot] && fstat(held[slot].fd, &info) == 0 && SameFile(here, info) &&
        StillLinked(held[slot]))
      return &held[slot];
  return nullptr;
}
