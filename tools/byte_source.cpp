// A file read with pread, so that no position is shared between readers.
#include "tools/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/input_file.h"

namespace {

// Owns the descriptor and closes it when destroyed. The size is the one found at opening and is
// not refreshed.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, uint64_t size, std::string path) : fd_(fd), size_(size), path_(path) {}
  ~FileSource() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }

  // Fills the whole span or fails, in which case part of it may already be written. If pread gives
  // 60 of 100 bytes, the next turn asks for 40 at at + 60.
  Status ReadAt(uint64_t at, std::span<uint8_t> into) const override {
    size_t done = 0;
    while (done < into.size()) {
      ssize_t n =
          ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail("cannot read " + path_ + ": " + std::strerror(errno));
      // Zero means end of file; without this return the loop would never finish.
      if (n == 0) return Fail("cannot read " + path_ + ": it ends early (changed while read?)");
      done += static_cast<size_t>(n);
    }
    return Ok();
  }

 private:
  int fd_;
  uint64_t size_;
  std::string path_;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path) {
  if (auto usable = CheckInputFile(path); !usable.ok()) return usable.failure();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat info;
  // Asked of the open descriptor, so type and size belong to the file that will be read, even if
  // the path was replaced since the check.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(path + " is not a regular file");
  }
  return std::unique_ptr<ByteSource>(new FileSource(fd, static_cast<uint64_t>(info.st_size), path));
}

Status MemorySource::ReadAt(uint64_t at, std::span<uint8_t> into) const {
  // Subtracting avoids an overflow in at + size, and the first test keeps the difference from
  // wrapping. With 10 bytes, 3 at 8 are refused, while an empty read at 10 succeeds.
  if (at > bytes_.size() || into.size() > bytes_.size() - at)
    return Fail("the bytes end before position " + std::to_string(at + into.size()));
  // An empty span may have no storage at all, and memcpy takes no null pointer.
  if (!into.empty()) std::memcpy(into.data(), bytes_.data() + at, into.size());
  return Ok();
}
