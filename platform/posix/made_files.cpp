// The made files' identities, kept for the whole run: one pair of numbers per file written.
#include "platform/posix/made_files.h"

#include <sys/stat.h>

#include <unordered_map>

namespace {

struct Identity {
  dev_t device;
  ino_t inode;
};
// As many as the table has entries; looked up at every open, so by hash.
std::unordered_map<std::string, Identity> made;

}  // namespace

void NoteMadeFile(const std::string& path, int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0) made[path] = Identity{info.st_dev, info.st_ino};
}

void MoveMadeFile(const std::string& from, const std::string& to) {
  auto found = made.find(from);
  made.erase(to);
  if (found == made.end()) return;
  const Identity identity = found->second;
  made.erase(from);
  made[to] = identity;
}

void ForgetMadeFile(const std::string& path) {
  made.erase(path);
}

bool IsTheMadeFile(const std::string& path, int fd) {
  auto found = made.find(path);
  if (found == made.end()) return true;
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_dev == found->second.device &&
         info.st_ino == found->second.inode;
}
