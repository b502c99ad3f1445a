// The scratch files to erase when a run fails, and the handles that keep them known: a
// signal handler erases them with nothing but fstatat and unlinkat, and only while the name
// still leads to the file that was made.
#include "platform/posix/scratch_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/files/backend.h"
#include "platform/posix/creation_mode.h"
#include "platform/posix/host_calls.h"
#include "platform/posix/made_files.h"

namespace {

struct ScratchSlot {
  int directory;  // O_PATH handle on the directory it was made in
  int file;       // read-only handle on the file itself
  dev_t device;
  ino_t inode;
  char leaf[256];
  volatile sig_atomic_t claimed;  // set only once the rest is whole
};
ScratchSlot slots[2];

bool SameFile(const struct stat& info, const ScratchSlot& slot) {
  return info.st_dev == slot.device && info.st_ino == slot.inode;
}

// Async-signal-safe: the name is erased only while it leads to the slot's file.
int EraseIfStillOurs(const ScratchSlot& slot) {
  struct stat info;
  if (fstatat(slot.directory, slot.leaf, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!SameFile(info, slot)) return 0;  // someone else's now: ours is gone already
  return unlinkat(slot.directory, slot.leaf, 0) == 0 ? 0 : errno;
}

void EndClaim(ScratchSlot& slot) {
  slot.claimed = 0;
  close(slot.file);
  close(slot.directory);
}

// The claimed slot for file: the same directory, by device and inode, and the same name.
ScratchSlot* SlotOf(const HostPath& file) {
  if (file.otherDrive || file.refused || file.leaf.empty()) return nullptr;
  struct stat parent, held;
  if (stat(file.parent.c_str(), &parent) != 0) return nullptr;
  for (ScratchSlot& slot : slots)
    if (slot.claimed && fstat(slot.directory, &held) == 0 && held.st_dev == parent.st_dev &&
        held.st_ino == parent.st_ino && SameDosName(file.leaf, slot.leaf))
      return &slot;
  return nullptr;
}

std::string HeldFilePath(const ScratchSlot& slot) {
  return "/proc/self/fd/" + std::to_string(slot.file);
}

}  // namespace

void ClaimScratchFile(TextView name) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (file.otherDrive || file.refused || file.leaf.size() >= sizeof slots[0].leaf) return;
  if (SlotOf(file) != nullptr) return;
  for (ScratchSlot& slot : slots) {
    if (slot.claimed) continue;
    slot.directory = open(file.parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (slot.directory < 0) return;
    slot.file = openat(slot.directory, file.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    // Only the file this program made under the name is claimed.
    if (slot.file < 0 || fstat(slot.file, &info) != 0 || !IsTheMadeFile(file.path, slot.file)) {
      if (slot.file >= 0) close(slot.file);
      close(slot.directory);
      return;
    }
    slot.device = info.st_dev;
    slot.inode = info.st_ino;
    std::memcpy(slot.leaf, file.leaf.c_str(), file.leaf.size() + 1);
    slot.claimed = 1;
    return;
  }
}

// Erasing or renaming ended the claim already; a name claimed again since is another file.
void ReleaseScratchFile(TextView name) {
  HostPath file = ResolveDosPath(name, kMaxFileNameLength);
  if (ScratchSlot* slot = SlotOf(file)) EndClaim(*slot);
}

void EraseScratchFiles() {
  for (ScratchSlot& slot : slots) {
    if (!slot.claimed) continue;
    slot.claimed = 0;
    EraseIfStillOurs(slot);
  }
}

bool OpenScratchFile(const HostPath& file, int& fd) {
  const ScratchSlot* slot = SlotOf(file);
  if (slot == nullptr) return false;
  do fd = open(HeldFilePath(*slot).c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return true;
}

bool EraseScratchFile(const HostPath& file, int& error) {
  ScratchSlot* slot = SlotOf(file);
  if (slot == nullptr) return false;
  error = EraseIfStillOurs(*slot);
  if (error == 0) ForgetMadeFile(file.path);
  EndClaim(*slot);
  return true;
}

namespace {

// The held file's bytes into a new file under to: for a scratch file whose name was taken
// over, which leaves it without a name to link to.
int CopyUnderNewName(const ScratchSlot& slot, const HostPath& to) {
  int out = HostCreateFile(HostName(to), CreationMode(to.leaf));
  if (out < 0) return errno;
  char buffer[65536];
  int error = 0;
  for (off_t at = 0;;) {
    const ssize_t n = pread(slot.file, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    if (HostWrite(out, buffer, static_cast<size_t>(n)) != n) {
      error = errno == 0 ? EIO : errno;
      break;
    }
    at += n;
  }
  if (error == 0) NoteMadeFile(to.path, out);
  if (close(out) != 0 && error == 0) error = errno;
  if (error != 0) HostErase(HostName(to));
  return error;
}

}  // namespace

bool RenameScratchFile(const HostPath& from, const HostPath& to, int& error) {
  ScratchSlot* slot = SlotOf(from);
  if (slot == nullptr || HostConfined()) return false;
  // The held file gets the new name: whatever now stands under the old one is not moved.
  error = 0;
  if (linkat(AT_FDCWD, HeldFilePath(*slot).c_str(), AT_FDCWD, HostName(to), AT_SYMLINK_FOLLOW) ==
      0) {
    EraseIfStillOurs(*slot);
  } else if (errno == ENOENT) {
    error = CopyUnderNewName(*slot, to);  // its name went to another file
    ForgetMadeFile(from.path);
    EndClaim(*slot);
    return true;
  } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
    // A file system without hard links: renaming by name has to do.
    error = HostRename(HostName(from), HostName(to)) == 0 ? 0 : errno;
  } else {
    error = errno;
  }
  if (error == 0) MoveMadeFile(from.path, to.path);
  EndClaim(*slot);
  return true;
}
