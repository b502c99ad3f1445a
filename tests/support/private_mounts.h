// Small file systems for tests that need a real fault: a full disk, a read-only directory.
// The mounts live in a mount namespace of the test process's own, invisible to the machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The mounts a test made; they go when it ends. Each call returns false when the host
// allows no private mount namespace or refuses the mount: the test then skips.
class PrivateMounts {
 public:
  PrivateMounts() = default;
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;
  ~PrivateMounts();

  // A tmpfs of `bytes` bytes on an existing directory.
  bool SmallFileSystem(const std::string& hostDirectory, size_t bytes);
  // The directory becomes read-only: a read-only bind mount of itself.
  bool ReadOnly(const std::string& hostDirectory);

 private:
  std::vector<std::string> mounted_;
};
