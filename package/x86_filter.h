// The x86 branch filter: the 32-bit displacement after each E8 (call) and E9 (jump) opcode is
// made absolute before packing, so that calls to one target become equal bytes the packer
// finds again, and relative once more as the entry is unpacked. The rule is the x86 filter of
// the .xz format started at offset 0, so its output is that format's, byte for byte.
#pragma once

#include <cstdint>

#include "package/lzma_decoder.h"

// The state carried from one run of bytes to the next, all counted from the entry's start.
struct X86Filter {
  uint32_t position;     // where the next run starts
  uint32_t lastOpcode;   // the last E8/E9 looked at, converted or refused
  uint8_t refusedBytes;  // bit 0: lastOpcode was refused, bit 4: with a top byte of 00 or FF;
                         // aged a bit per byte, they say which of the last bytes were so
};

void StartX86Filter(X86Filter& filter);

// Converts bytes[0, count) in place, encoding (relative to absolute) or decoding (back), and
// returns how many leading bytes are final. The others (at most 4) may begin an instruction
// whose displacement is not all there yet: they start the next run. At the entry's end they
// stay as they are.
uint32_t X86Encode(X86Filter& filter, uint8_t* bytes, uint32_t count);
uint32_t X86Decode(X86Filter& filter, uint8_t* bytes, uint32_t count);

// Decodes a filtered entry's bytes on their way to the sink that writes them, holding back the
// few bytes an incomplete instruction may need until the next piece comes.
class X86DecodingSink final : public LzmaSink {
 public:
  void Start(LzmaSink& next);
  void Take(const uint8_t* bytes, uint16_t count) override;
  // Hands on the bytes still held: the entry ends here.
  void Finish();

 private:
  // Initialised so that a static one is constant: a build that never uses it drops it whole.
  LzmaSink* next_ = nullptr;
  X86Filter filter_{};
  uint16_t held_ = 0;
  uint8_t bytes_[kLzmaBufferBytes]{};
};
