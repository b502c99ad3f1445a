// Private mount namespaces and the small mounts made in them.
#include "tests/support/private_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace {

bool WriteProcFile(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

bool Unshare() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  // Without the privilege to mount, a user namespace grants it within its own mounts.
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  WriteProcFile("/proc/self/setgroups", "deny");
  return WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Once per process; later calls return the first answer.
bool EnterPrivateMountNamespace() {
  static const bool entered = [] {
    if (!Unshare()) return false;
    // Nothing mounted from here on may spread back to the machine's own mounts.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return entered;
}

}  // namespace

PrivateMounts::~PrivateMounts() {
  // Lazily, so that a directory still in use goes away once it is left.
  for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
}

bool PrivateMounts::SmallFileSystem(const std::string& hostDirectory, size_t bytes) {
  if (!EnterPrivateMountNamespace()) return false;
  std::string options = "size=" + std::to_string(bytes);
  if (mount("tmpfs", hostDirectory.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
  mounted_.push_back(hostDirectory);
  return true;
}

bool PrivateMounts::ReadOnly(const std::string& hostDirectory) {
  if (!EnterPrivateMountNamespace()) return false;
  const char* dir = hostDirectory.c_str();
  if (mount(dir, dir, nullptr, MS_BIND, nullptr) != 0) return false;
  if (mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount2(dir, MNT_DETACH);
    return false;
  }
  mounted_.push_back(hostDirectory);
  return true;
}
