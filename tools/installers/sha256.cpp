// SHA-256 by OpenSSL's libcrypto, which uses the processor's SHA instructions where it has them.
#include "tools/installers/sha256.h"

#include <openssl/evp.h>

// The object owns the context, and hashing starts at once, so Add may follow directly.
Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
}

void Sha256::Add(std::span<const uint8_t> bytes) {
  EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

// Ends the hash: nothing may be added afterwards, and another digest needs a new object.
Sha256::Digest Sha256::Finish() {
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, digest.data(), &length);
  return digest;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    // High half first, so 0x0A gives "0a" and each byte takes two digits.
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}
