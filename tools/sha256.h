// SHA-256 (FIPS 180-4), fed in pieces: the builder records the package's digest in the
// release block so that an installer's package can be verified later.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Add(std::span<const uint8_t> bytes);
  Digest Finish();  // the object is spent afterwards

 private:
  void Compress(const uint8_t* block);

  uint32_t state_[8];
  uint8_t pending_[64];
  size_t pendingBytes_ = 0;
  uint64_t totalBytes_ = 0;
};

// Lower-case hexadecimal, two digits a byte.
std::string ToHex(std::span<const uint8_t> bytes);
