// Bytes read by position, from an open file or from memory, so that the readers of an
// installer take only the parts they need and the fuzzers can hand them bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "tools/common/result.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly into.size() bytes from at; an error when the source ends first or a read fails.
  virtual Status ReadAt(uint64_t at, std::span<uint8_t> into) const = 0;
};

// A regular file opened once: whoever checks it and whoever then reads it share this one
// descriptor, so a file put in its place meanwhile is never read in its stead.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, uint64_t size, std::string path)
      : fd_(fd), size_(size), path_(std::move(path)) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  uint64_t Size() const override { return size_; }
  Status ReadAt(uint64_t at, std::span<uint8_t> into) const override;
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }
  // A path that opens this very file, in this process and in a child forked from it, while
  // it is held open: what was checked, whatever lies under its name by then.
  std::string HeldPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
  uint64_t size_;  // the size it had when opened
  std::string path_;
};

// A regular file of at least one byte (CheckInputFile says why not).
Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path);

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  Status ReadAt(uint64_t at, std::span<uint8_t> into) const override;

 private:
  std::span<const uint8_t> bytes_;
};
