// Releases made by tests: a release block of the test's own and an installer file on the
// test drive (a stand-in stub image followed by the package), for startup and separation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/package_crc.h"
#include "release/release_block.h"

struct TestEntry {
  std::string name;
  int32_t size;
  uint8_t kind = kFileEntry;
};

// This build's table: six file entries of 15, 559, 718, 647, 25099 and 18245 bytes.
std::vector<TestEntry> ThisBuildsTable();

// A block with the entries (offsets summed from the sizes), the stub image size, bar step
// 4, viewer "\TRV-INFO.EXE", releaser "TESTER", date "11-10-97", time "00:58" and a blank
// picture.
ReleaseBlock MakeTestRelease(int32_t stubImageSize, const std::vector<TestEntry>& entries);

// Package bytes that fill the entries' sizes, different for every position and seed.
std::string PackageBytes(const std::vector<TestEntry>& entries, uint32_t seed = 1);

// The CRC-32 a builder records for a package of these bytes (for tests over package/).
inline uint32_t PackageCrc(const std::string& package) {
  return PackageCrcValue(UpdatePackageCrc(kPackageCrcStart,
                                          reinterpret_cast<const uint8_t*>(package.data()),
                                          static_cast<uint32_t>(package.size())));
}

// A stand-in stub image of that many bytes (its content never matters to the installer).
std::string StubImage(int32_t bytes);
