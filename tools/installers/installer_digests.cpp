// Regions by their byte ranges: the stub code around the block, the block's header and
// texts around its screen image, the screen image, the table's rows.
#include "tools/installers/installer_digests.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "release/release_block.h"

namespace {

// The five digest fields are addressed as one run of 32-byte slots starting at packageDigest, so
// the block must keep them adjacent and in the order of InstallerRegion.
constexpr size_t kDigestsAt = offsetof(ReleaseBlock, packageDigest);
constexpr size_t kDigestBytes = 32;

// The region's enum value is its slot number: kBlockHeader is 2, so its digest starts 2 x 32 = 64
// bytes behind packageDigest. The result counts from the start of the stub image, not of the
// block.
size_t DigestOffset(const BlockPlace& place, InstallerRegion region) {
  return place.offset + kDigestsAt + static_cast<size_t>(region) * kDigestBytes;
}

}  // namespace

const char* RegionName(InstallerRegion region) {
  switch (region) {
    case InstallerRegion::kPackage:
      return "package";
    case InstallerRegion::kStubCode:
      return "stub code";
    case InstallerRegion::kBlockHeader:
      return "block header";
    case InstallerRegion::kScreenImage:
      return "screen image";
    case InstallerRegion::kTable:
      return "table";
  }
  // Only a value outside the enumeration gets here; with no default label, a compiler can point
  // out a region that was added but not named.
  return "";
}

// The package's slot comes back zeroed, since no package bytes are at hand here; CheckDigests
// fills it in before it compares.
std::array<Sha256::Digest, kRegionCount> StubImageDigests(std::span<const uint8_t> stubImage,
                                                          const BlockPlace& place) {
  const size_t block = place.offset;
  const size_t blockEnd = block + BlockBytes(place.tableCapacity);
  // The block's own bytes with the digest fields zeroed.
  std::vector<uint8_t> own(stubImage.begin() + static_cast<long>(block),
                           stubImage.begin() + static_cast<long>(blockEnd));
  // A digest cannot cover itself. Zeroing the fields in a copy gives the same result before and
  // after the digests are stored, and leaves the caller's image untouched.
  std::memset(own.data() + kDigestsAt, 0, kRegionCount * kDigestBytes);
  const std::span<const uint8_t> ownBytes(own);
  auto part = [](std::span<const uint8_t> bytes, size_t from, size_t to) {
    return bytes.subspan(from, to - from);
  };
  // These offsets count from the start of the block, so they fit ownBytes, while block and
  // blockEnd fit stubImage.
  const size_t screen = offsetof(ReleaseBlock, screenImage);
  const size_t texts = offsetof(ReleaseBlock, releaserField);
  const size_t table = offsetof(ReleaseBlock, table);

  std::array<Sha256::Digest, kRegionCount> digests{};
  Sha256 stub, header, screenImage, rows;
  // Two Add calls make one digest over the code before and behind the block.
  stub.Add(part(stubImage, 0, block));
  stub.Add(part(stubImage, blockEnd, stubImage.size()));
  header.Add(part(ownBytes, 0, screen));
  header.Add(part(ownBytes, texts, table));
  screenImage.Add(part(ownBytes, screen, texts));
  // The rows run to the end of the table's capacity, so a changed byte in an unused row is noticed
  // too.
  rows.Add(part(ownBytes, table, own.size()));
  digests[static_cast<size_t>(InstallerRegion::kStubCode)] = stub.Finish();
  digests[static_cast<size_t>(InstallerRegion::kBlockHeader)] = header.Finish();
  digests[static_cast<size_t>(InstallerRegion::kScreenImage)] = screenImage.Finish();
  digests[static_cast<size_t>(InstallerRegion::kTable)] = rows.Finish();
  return digests;
}

Sha256::Digest RecordedDigest(std::span<const uint8_t> stubImage, const BlockPlace& place,
                              InstallerRegion region) {
  Sha256::Digest digest;
  std::memcpy(digest.data(), stubImage.data() + DigestOffset(place, region), kDigestBytes);
  return digest;
}

void StoreDigest(std::span<uint8_t> stubImage, const BlockPlace& place, InstallerRegion region,
                 const Sha256::Digest& digest) {
  std::memcpy(stubImage.data() + DigestOffset(place, region), digest.data(), kDigestBytes);
}

void StoreStubImageDigests(std::span<uint8_t> stubImage, const BlockPlace& place) {
  const auto digests = StubImageDigests(stubImage, place);
  // The loop starts at 1 because slot 0 is the package's: digests[0] is zero here and would wipe a
  // package digest already stored.
  for (size_t r = 1; r < kRegionCount; ++r)
    StoreDigest(stubImage, place, static_cast<InstallerRegion>(r), digests[r]);
}
