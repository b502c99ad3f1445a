// The x86 branch filter and the sink that decodes through it.
#include "package/x86_filter.h"

namespace {

// The instruction: the opcode and its four displacement bytes, low byte first.
constexpr uint32_t kInstructionBytes = 5;

bool IsOpcode(uint8_t byte) {
  return byte == 0xE8 || byte == 0xE9;
}

// A displacement's top byte is 00 or FF where the filter converts it: a near call or jump
// within 16 MB, either way. Anything else is taken for data.
bool IsNearTop(uint8_t byte) {
  return byte == 0x00 || byte == 0xFF;
}

// Moves the record of refused opcodes on by `bytes`; after 4 nothing is left of it.
uint8_t AgeRefused(uint8_t refused, uint32_t bytes) {
  if (bytes >= 4) return 0;
  for (uint32_t i = 0; i < bytes; ++i) refused = static_cast<uint8_t>((refused & 0x77) << 1);
  return refused;
}

uint32_t Convert(X86Filter& filter, uint8_t* bytes, uint32_t count, bool encode) {
  if (count < kInstructionBytes) return 0;
  uint32_t at = 0;
  for (; at <= count - kInstructionBytes; ++at) {
    if (!IsOpcode(bytes[at])) continue;
    const uint32_t here = filter.position + at;
    uint8_t refused = AgeRefused(filter.refusedBytes, here - filter.lastOpcode);
    filter.lastOpcode = here;

    // An opcode is converted unless two or more of the three bytes before it were refused
    // opcodes (the pattern of bits 1..3 is one of 0, 1, 2, 4), or one of them was refused
    // despite a near top byte: those are the bytes of data that only look like code.
    const uint8_t before = refused >> 1;
    const bool fewRefused =
        (before & 7) == 0 || (before & 7) == 1 || (before & 7) == 2 || (before & 7) == 4;
    const uint8_t top = bytes[at + 4];
    if (!IsNearTop(top) || !fewRefused || before >= 0x10) {
      refused |= 1;
      if (IsNearTop(top)) refused |= 0x10;
      filter.refusedBytes = refused;
      continue;
    }

    uint32_t value = uint32_t{top} << 24 | uint32_t{bytes[at + 3]} << 16 |
                     uint32_t{bytes[at + 2]} << 8 | bytes[at + 1];
    const uint32_t next = here + kInstructionBytes;  // a displacement counts from here
    uint32_t result;
    for (;;) {
      result = encode ? value + next : value - next;
      if (refused == 0) break;
      // A refused opcode 1..3 bytes back: while the result has a near top byte where that
      // opcode's displacement ends, the bytes below it are flipped and converted again.
      const uint32_t nearest = before >= 4 ? 3 : before >= 2 ? 2 : 1;
      const uint8_t under = static_cast<uint8_t>(result >> (24 - nearest * 8));
      if (!IsNearTop(under)) break;
      value = result ^ ((uint32_t{1} << (32 - nearest * 8)) - 1);
    }
    // Only bit 24 of the result is kept in the top byte: 00 or FF, as it was.
    bytes[at + 4] = (result >> 24 & 1) != 0 ? 0xFF : 0x00;
    bytes[at + 3] = static_cast<uint8_t>(result >> 16);
    bytes[at + 2] = static_cast<uint8_t>(result >> 8);
    bytes[at + 1] = static_cast<uint8_t>(result);
    filter.refusedBytes = 0;
    at += kInstructionBytes - 1;
  }
  filter.position += at;
  return at;
}

}  // namespace

void StartX86Filter(X86Filter& filter) {
  filter.position = 0;
  filter.lastOpcode = 0;
  filter.refusedBytes = 0;
}

uint32_t X86Encode(X86Filter& filter, uint8_t* bytes, uint32_t count) {
  return Convert(filter, bytes, count, true);
}

uint32_t X86Decode(X86Filter& filter, uint8_t* bytes, uint32_t count) {
  return Convert(filter, bytes, count, false);
}

void X86DecodingSink::Start(LzmaSink& next) {
  next_ = &next;
  StartX86Filter(filter_);
  held_ = 0;
}

void X86DecodingSink::Take(const uint8_t* bytes, uint16_t count) {
  while (count > 0) {
    uint16_t room = static_cast<uint16_t>(kLzmaBufferBytes - held_);
    const uint16_t taken = count < room ? count : room;
    for (uint16_t i = 0; i < taken; ++i) bytes_[held_ + i] = bytes[i];
    bytes += taken;
    count = static_cast<uint16_t>(count - taken);
    held_ = static_cast<uint16_t>(held_ + taken);
    const auto done = static_cast<uint16_t>(X86Decode(filter_, bytes_, held_));
    if (done > 0) next_->Take(bytes_, done);
    for (uint16_t i = done; i < held_; ++i) bytes_[i - done] = bytes_[i];
    held_ = static_cast<uint16_t>(held_ - done);
  }
}

void X86DecodingSink::Finish() {
  if (held_ > 0) next_->Take(bytes_, held_);
  held_ = 0;
}
