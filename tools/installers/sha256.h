// SHA-256 fed in pieces: the builder records the digests of an installer's regions in its
// release block so that the installer can be verified later.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(std::span<const uint8_t> bytes);
  Digest Finish();  // the object is spent afterwards

 private:
  evp_md_ctx_st* context_;
};

// Lower-case hexadecimal, two digits a byte.
std::string ToHex(std::span<const uint8_t> bytes);
