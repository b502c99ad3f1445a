// liblzma's raw LZMA streams, as references for our decoder: a stream encoded with the given
// literal, position and window settings, with or without an end marker, and decoded back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct RawLzmaOptions {
  uint32_t literalContextBits = 3;
  uint32_t literalPositionBits = 0;
  uint32_t positionBits = 2;
  uint32_t windowBytes = 1u << 20;  // liblzma's smallest is 4096
  uint32_t preset = 6;              // the match finder's effort, as for xz -6
  bool endMarker = true;            // written after the last byte, else the size tells
};

// The raw stream of bytes; nullopt when liblzma refuses the options.
std::optional<std::vector<uint8_t>> RawLzmaEncode(const std::vector<uint8_t>& bytes,
                                                  const RawLzmaOptions& options);
// liblzma's own decoding of a raw stream of installedBytes; nullopt when it finds it damaged.
std::optional<std::vector<uint8_t>> RawLzmaDecode(const std::vector<uint8_t>& stream,
                                                  const RawLzmaOptions& options,
                                                  uint64_t installedBytes);
