// The temporary file is made with mkstemp's 0600; the finished file gets the usual mode.
#include "tools/record/output_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

// Writes the bytes to a temporary file in the target's own folder, then renames it over the
// target. The shared folder keeps the rename within one file system, where it replaces the old
// file in one step. A failure after the temporary is made removes it and reports the cause.
Status WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::filesystem::path output(path);
  std::filesystem::path folder = output.parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail("cannot write " + path + ": " + std::strerror(errno));
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail("cannot write " + path + ": " + std::strerror(error));
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    // Kept before unlink, which may change errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail("cannot write " + path + ": " + std::strerror(error));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail("cannot write " + path + ": " + std::strerror(error));
  }
  return Ok();
}
