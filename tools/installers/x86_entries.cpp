// x86 executables told by their headers, and the filter fed in pieces.
#include "tools/installers/x86_entries.h"

#include "tools/common/byte_fields.h"

bool IsX86Executable(std::span<const uint8_t> head) {
  // ELF, little-endian: e_machine at 18, EM_386 or EM_X86_64.
  if (head.size() >= 20 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F' &&
      head[5] == 1) {
    const uint16_t machine = Load<uint16_t>(head, 18);
    return machine == 3 || machine == 62;
  }
  // PE: the MZ header's e_lfanew at 3Ch leads to "PE\0\0" and the machine, i386 or AMD64.
  if (head.size() >= 64 && head[0] == 'M' && head[1] == 'Z') {
    const uint32_t pe = Load<uint32_t>(head, 0x3C);
    if (pe > head.size() - 6 || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 ||
        head[pe + 3] != 0)
      return false;
    const uint16_t machine = Load<uint16_t>(head, pe + 4);
    return machine == 0x14C || machine == 0x8664;
  }
  return false;
}

X86Encoding::X86Encoding(Output output) : output_(std::move(output)) {
  StartX86Filter(filter_);
}

Status X86Encoding::Add(const uint8_t* bytes, size_t count) {
  held_.insert(held_.end(), bytes, bytes + count);
  const uint32_t done = X86Encode(filter_, held_.data(), static_cast<uint32_t>(held_.size()));
  if (done == 0) return Ok();
  if (auto given = output_(held_.data(), done); !given.ok()) return given;
  held_.erase(held_.begin(), held_.begin() + done);
  return Ok();
}

Status X86Encoding::Finish() {
  if (held_.empty()) return Ok();
  auto given = output_(held_.data(), held_.size());
  held_.clear();
  return given;
}
