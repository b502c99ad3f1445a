// One openat(O_PATH | O_DIRECTORY | O_NOFOLLOW) per folder on the way.
#include "platform/posix/open_beneath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Walks below one component at a time, holding at most one descriptor of its own, and stops before
// opening the last.
int OpenParentBeneath(int folder, const std::string& below, std::string& leaf) {
  int at = folder;
  size_t start = 0;
  for (;;) {
    const size_t slash = below.find('/', start);
    const std::string part =
        below.substr(start, slash == std::string::npos ? slash : slash - start);
    if (part.empty() || part == "..") {
      if (at != folder) close(at);
      errno = EXDEV;
      return -1;
    }
    if (slash == std::string::npos) {
      leaf = part;
      // With no folder in between, a duplicate is returned, so closing the result leaves the
      // caller's folder open.
      return at == folder ? fcntl(folder, F_DUPFD_CLOEXEC, 0) : at;
    }
    const int next = openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved because close may overwrite errno.
    const int error = errno;
    if (at != folder) close(at);
    if (next < 0) {
      errno = error;
      return -1;
    }
    at = next;
    start = slash + 1;
  }
}
