// Bytes read by position, from an open file or from memory, so that the readers of an
// installer take only the parts they need and the fuzzers can hand them bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/result.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly into.size() bytes from at; an error when the source ends first or a read fails.
  virtual Status ReadAt(uint64_t at, std::span<uint8_t> into) const = 0;
};

// A regular file of at least one byte (CheckInputFile says why not), opened once; the size
// is the one it had then.
Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path);

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  Status ReadAt(uint64_t at, std::span<uint8_t> into) const override;

 private:
  std::span<const uint8_t> bytes_;
};
