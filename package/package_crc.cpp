// Table-driven CRC-32: with slices, eight bytes fold into the value with eight lookups in
// one step instead of eight dependent steps, which keeps the copy's pace.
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

}  // namespace

uint32_t UpdatePackageCrc(uint32_t running, const uint8_t* bytes, uint32_t count) {
  uint32_t c = running;
  const auto& t = Tables().entry;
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
