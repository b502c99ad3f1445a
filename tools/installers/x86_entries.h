// The entries the builder puts through the x86 branch filter: executables for x86 and x86-64
// (ELF, PE), told by their headers, and the filter run over their bytes on the way in.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "package/x86_filter.h"
#include "tools/common/result.h"

// The headers' bytes IsX86Executable needs at most.
constexpr size_t kExecutableHeadBytes = 4096;

// True for an ELF or PE file whose machine is i386 or x86-64, from its first bytes.
bool IsX86Executable(std::span<const uint8_t> head);

// Encodes an entry's bytes as they come and hands them on; the last few, which may begin an
// instruction, wait for more or for Finish.
class X86Encoding {
 public:
  using Output = std::function<Status(const uint8_t*, size_t)>;
  explicit X86Encoding(Output output);
  Status Add(const uint8_t* bytes, size_t count);
  Status Finish();

 private:
  Output output_;
  X86Filter filter_;
  std::vector<uint8_t> held_;
};
