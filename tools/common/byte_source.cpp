// A file read with pread, so that no position is shared between readers.
#include "tools/common/byte_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/input_file.h"

FileSource::~FileSource() {
  ::close(fd_);
}

Status FileSource::ReadAt(uint64_t at, std::span<uint8_t> into) const {
  size_t done = 0;
  while (done < into.size()) {
    ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("cannot read " + path_ + ": " + std::strerror(errno));
    if (n == 0) return Fail("cannot read " + path_ + ": it ends early (changed while read?)");
    done += static_cast<size_t>(n);
  }
  return Ok();
}

Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path) {
  auto file = OpenInputFile(path);
  if (!file.ok()) return file.failure();
  const uint64_t size = file.value().Size();
  return std::unique_ptr<FileSource>(new FileSource(file.value().Release(), size, path));
}

Status MemorySource::ReadAt(uint64_t at, std::span<uint8_t> into) const {
  if (at > bytes_.size() || into.size() > bytes_.size() - at)
    return Fail("the bytes end before position " + std::to_string(at + into.size()));
  // An empty span may have no storage at all, and memcpy takes no null pointer.
  if (!into.empty()) std::memcpy(into.data(), bytes_.data() + at, into.size());
  return Ok();
}
