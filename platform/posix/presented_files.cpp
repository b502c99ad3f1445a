// The one presented range: a descriptor of its own per open, through /proc/self/fd, so each
// handle keeps its own position as with a file opened twice.
#include "platform/posix/presented_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/system_calls.h"

namespace {

struct Presented {
  bool active = false;
  std::string directory;
  std::string name;
  int fd = -1;
  int64_t offset = 0;
};
Presented presented;

bool IsPresented(const HostPath& path) {
  return presented.active && path.parent == presented.directory &&
         SameDosName(path.leaf, presented.name);
}

}  // namespace

void PresentFileRange(const std::string& hostDirectory, const std::string& name, int fd,
                      int64_t offset) {
  presented = Presented{true, hostDirectory, name, fd, offset};
}

bool OpenPresented(const HostPath& path, int& fd, int64_t& offset) {
  if (!IsPresented(path)) return false;
  offset = presented.offset;
  const std::string own = "/proc/self/fd/" + std::to_string(presented.fd);
  do fd = open(own.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0 && lseek(fd, offset, SEEK_SET) < 0) fd = ClosedAfter(fd, -1);
  return true;
}

bool ErasePresented(const HostPath& path) {
  if (!IsPresented(path)) return false;
  presented.active = false;
  return true;
}
