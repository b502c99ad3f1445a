// The regions of an installer file and their SHA-256 digests, which the build records in
// the release block so that `verify` can name the region a changed byte lies in.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"

// In the order of their digest fields in the block.
enum class InstallerRegion : uint8_t { kPackage, kStubCode, kBlockHeader, kScreenImage, kTable };
constexpr size_t kRegionCount = 5;

// "stub code", "block header", ...
const char* RegionName(InstallerRegion region);

// The digests of the regions inside the stub image (every one but the package), each over
// its bytes with all five digest fields taken as zero.
std::array<Sha256::Digest, kRegionCount> StubImageDigests(std::span<const uint8_t> stubImage,
                                                          const BlockPlace& place);

// The digest the block records for a region, and storing one.
Sha256::Digest RecordedDigest(std::span<const uint8_t> stubImage, const BlockPlace& place,
                              InstallerRegion region);
void StoreDigest(std::span<uint8_t> stubImage, const BlockPlace& place, InstallerRegion region,
                 const Sha256::Digest& digest);
// Records the digests of every region inside the stub image (the package's stays).
void StoreStubImageDigests(std::span<uint8_t> stubImage, const BlockPlace& place);
