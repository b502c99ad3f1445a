// The scratch files to erase when a run fails, kept as absolute host paths taken when they
// are claimed, so that a signal handler erases them with nothing but unlink.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"
#include "platform/files/backend.h"
#include "platform/posix/dos_path.h"

namespace {

struct ScratchSlot {
  char path[PATH_MAX];
  volatile sig_atomic_t claimed;  // set only once path is whole
};
ScratchSlot slots[2];

std::string HostPathOf(TextView name) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  return file.otherDrive ? std::string() : file.path;
}

}  // namespace

void ClaimScratchFile(TextView name) {
  const std::string path = HostPathOf(name);
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (ScratchSlot& slot : slots)
    if (slot.claimed && std::strcmp(slot.path, path.c_str()) == 0) return;
  for (ScratchSlot& slot : slots) {
    if (slot.claimed) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.claimed = 1;
    return;
  }
}

// Once erased or renamed, the name resolves as given, where the claim may hold the case
// an older file of that name had: compared as DOS compares names.
void ReleaseScratchFile(TextView name) {
  const std::string path = HostPathOf(name);
  for (ScratchSlot& slot : slots)
    if (slot.claimed && SameDosName(path, slot.path)) slot.claimed = 0;
}

void EraseScratchFiles() {
  for (ScratchSlot& slot : slots) {
    if (!slot.claimed) continue;
    slot.claimed = 0;
    unlink(slot.path);
  }
}
