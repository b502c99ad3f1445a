// A byte source that tells a progress line what has been read, so that a reader shows its
// progress without knowing of it.
#pragma once

#include "tools/common/byte_source.h"
#include "tools/common/progress_line.h"

class ProgressSource final : public ByteSource {
 public:
  ProgressSource(const ByteSource& inner, ProgressLine& progress)
      : inner_(inner), progress_(progress) {}
  uint64_t Size() const override { return inner_.Size(); }
  Status ReadAt(uint64_t at, std::span<uint8_t> into) const override {
    Status read = inner_.ReadAt(at, into);
    if (read.ok()) progress_.Advance(into.size());
    return read;
  }

 private:
  const ByteSource& inner_;
  ProgressLine& progress_;
};
