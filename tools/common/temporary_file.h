// The one way the builder writes a finished file: under a temporary name beside the one it
// is to have, renamed into place only when whole, so a failure leaves the older file as it was.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

#include "tools/common/result.h"

class TemporaryFile {
 public:
  // Made by mkstemp (0600, this user's alone) in path's folder, and removed by a signal
  // that ends the process before it is renamed.
  static Result<std::unique_ptr<TemporaryFile>> Beside(const std::string& path);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removed unless it has been renamed into place.
  ~TemporaryFile();

  int Descriptor() const { return fd_; }
  // Given the mode a new file gets (mode less the umask), and closed.
  Status Finish(mode_t mode);
  // Renamed over the path it was made for (after Finish).
  Status Rename();

 private:
  TemporaryFile(int fd, std::string temporary, std::string path)
      : fd_(fd), temporary_(std::move(temporary)), path_(std::move(path)) {}

  int fd_;
  std::string temporary_;  // empty once renamed
  std::string path_;
};
