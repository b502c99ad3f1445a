// The package's CRC-32 (the reflected polynomial EDB88320h of zip and PNG), which the builder
// records and separation recomputes over the bytes it copies.
#pragma once

#include <cstdint>

// The CRC of nothing; feed bytes with UpdatePackageCrc, read the value with PackageCrcValue.
constexpr uint32_t kPackageCrcStart = 0xFFFFFFFFu;

// running after count more bytes. The host walks eight bytes a step over eight tables (8 KB);
// the DOS stub, whose file is tight, one byte a step over one (1 KB), made at the first call.
uint32_t UpdatePackageCrc(uint32_t running, const uint8_t* bytes, uint32_t count);

inline uint32_t PackageCrcValue(uint32_t running) {
  return ~running;
}
