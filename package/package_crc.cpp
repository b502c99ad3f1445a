// Table-driven CRC-32: with slices, eight bytes fold into the value with eight lookups in
// one step instead of eight dependent steps. On an x86-64 with carry-less multiply the bulk
// folds 64 bytes a step instead (the method of Intel's "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ"), so the check keeps the pace of the copy.
#include "package/package_crc.h"

#ifndef PACKAGE_CRC_SLICES
#define PACKAGE_CRC_SLICES 8
#endif

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr int kSlices = PACKAGE_CRC_SLICES;
static_assert(kSlices == 1 || kSlices == 8, "one table, or eight");

struct CrcTables {
  uint32_t entry[kSlices][256];
};

// entry[0] is the classic byte table; entry[k] advances a byte k more zero bytes.
constexpr void FillTables(CrcTables& t) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
    t.entry[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t i = 0; i < 256; ++i)
      t.entry[k][i] = (t.entry[k - 1][i] >> 8) ^ t.entry[0][t.entry[k - 1][i] & 0xFF];
}

#if PACKAGE_CRC_SLICES == 8
constexpr CrcTables MakeTables() {
  CrcTables t{};
  FillTables(t);
  return t;
}

constexpr CrcTables kTables = MakeTables();

inline uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

const CrcTables& Tables() {
  return kTables;
}
#else
// Made at the first call instead of stored: the table costs the DOS stub's file nothing.
CrcTables tables;
bool tablesMade = false;

const CrcTables& Tables() {
  if (!tablesMade) {
    FillTables(tables);
    tablesMade = true;
  }
  return tables;
}
#endif

#if defined(__x86_64__) && PACKAGE_CRC_SLICES == 8
using Lanes = long long __attribute__((vector_size(16)));

// x^(k) mod P for the reflected polynomial, shifted as folding wants them: across four lanes
// (512 bits) and across one (128 bits).
constexpr Lanes kFoldBy4 = {0x154442bd4LL, 0x1c6e41596LL};
constexpr Lanes kFoldBy1 = {0x1751997d0LL, 0x0ccaa009eLL};

bool HasCarryLessMultiply() {
  uint32_t a = 1, b = 0, c = 0, d = 0;
  __asm__("cpuid" : "+a"(a), "=b"(b), "+c"(c), "=d"(d));
  return (c & (1u << 1)) != 0;  // PCLMULQDQ
}

const bool carryLessMultiply = HasCarryLessMultiply();

__attribute__((target("pclmul"))) inline Lanes Fold(Lanes x, Lanes k) {
  return __builtin_ia32_pclmulqdq128(x, k, 0x00) ^ __builtin_ia32_pclmulqdq128(x, k, 0x11);
}

inline Lanes Load(const uint8_t* p) {
  Lanes x;
  __builtin_memcpy(&x, p, sizeof x);
  return x;
}

// Folds whole 16-byte lanes of bytes (at least 64) into 16 bytes whose CRC from 0 is the
// running value after them; returns the bytes folded.
__attribute__((target("pclmul"))) uint32_t FoldLanes(uint32_t& c, const uint8_t* bytes,
                                                     uint32_t count) {
  Lanes x0 = Load(bytes), x1 = Load(bytes + 16), x2 = Load(bytes + 32), x3 = Load(bytes + 48);
  x0 ^= Lanes{static_cast<long long>(c), 0};
  uint32_t done = 64;
  for (; count - done >= 64; done += 64) {
    x0 = Fold(x0, kFoldBy4) ^ Load(bytes + done);
    x1 = Fold(x1, kFoldBy4) ^ Load(bytes + done + 16);
    x2 = Fold(x2, kFoldBy4) ^ Load(bytes + done + 32);
    x3 = Fold(x3, kFoldBy4) ^ Load(bytes + done + 48);
  }
  Lanes x = Fold(x0, kFoldBy1) ^ x1;
  x = Fold(x, kFoldBy1) ^ x2;
  x = Fold(x, kFoldBy1) ^ x3;
  for (; count - done >= 16; done += 16) x = Fold(x, kFoldBy1) ^ Load(bytes + done);
  uint8_t rest[16];
  __builtin_memcpy(rest, &x, sizeof rest);
  c = 0;
  for (uint8_t b : rest) c = (c >> 8) ^ kTables.entry[0][(c ^ b) & 0xFF];
  return done;
}
#endif

}  // namespace

uint32_t UpdatePackageCrc(uint32_t running, const uint8_t* bytes, uint32_t count) {
  uint32_t c = running;
  const auto& t = Tables().entry;
#if defined(__x86_64__) && PACKAGE_CRC_SLICES == 8
  if (carryLessMultiply && count >= 64) {
    const uint32_t done = FoldLanes(c, bytes, count);
    bytes += done;
    count -= done;
  }
#endif
#if PACKAGE_CRC_SLICES == 8
  for (; count >= 8; count -= 8, bytes += 8) {
    const uint32_t low = Word(bytes) ^ c;
    const uint32_t high = Word(bytes + 4);
    c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
        t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
#endif
  for (; count > 0; --count, ++bytes) c = (c >> 8) ^ t[0][(c ^ *bytes) & 0xFF];
  return c;
}
