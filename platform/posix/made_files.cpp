// The made files' identities, kept for the whole run: one pair of numbers per file written.
#include "platform/posix/made_files.h"

#include <sys/stat.h>

#include <vector>

namespace {

// A run makes as many files as its table has entries, at most a few hundred.
struct MadeFile {
  std::string path;
  dev_t device;
  ino_t inode;
};
std::vector<MadeFile> made;

MadeFile* Find(const std::string& path) {
  for (MadeFile& file : made)
    if (file.path == path) return &file;
  return nullptr;
}

}  // namespace

void NoteMadeFile(const std::string& path, int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return;
  if (MadeFile* file = Find(path)) {
    file->device = info.st_dev;
    file->inode = info.st_ino;
    return;
  }
  made.push_back(MadeFile{path, info.st_dev, info.st_ino});
}

void MoveMadeFile(const std::string& from, const std::string& to) {
  ForgetMadeFile(to);
  if (MadeFile* file = Find(from)) file->path = to;
}

void ForgetMadeFile(const std::string& path) {
  if (MadeFile* file = Find(path)) {
    *file = made.back();
    made.pop_back();
  }
}

bool IsTheMadeFile(const std::string& path, int fd) {
  const MadeFile* file = Find(path);
  if (file == nullptr) return true;
  struct stat info;
  return fstat(fd, &info) == 0 && info.st_dev == file->device && info.st_ino == file->inode;
}
