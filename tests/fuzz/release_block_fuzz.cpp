// Fuzz target: finding and reading the release block in an installer's bytes, and writing
// back what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "tools/release_block_io.h"

namespace {

bool SameEntries(const std::vector<BlockEntry>& a, const std::vector<BlockEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].packageOffset != b[i].packageOffset ||
        a[i].size != b[i].size || a[i].kind != b[i].kind)
      return false;
  return true;
}

// Field by field; the bar step by its bytes, as a NaN read from a file is one too.
bool Same(const BlockContents& a, const BlockContents& b) {
  return a.stubImageSize == b.stubImageSize &&
         std::memcmp(&a.barStep, &b.barStep, sizeof a.barStep) == 0 &&
         a.viewerName == b.viewerName && a.packageDigest == b.packageDigest &&
         a.screenImage == b.screenImage && a.releaserField == b.releaserField &&
         a.timeText == b.timeText && a.dateText == b.dateText && SameEntries(a.entries, b.entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  for (const BlockPlace& place : ReleaseBlocksIn(file))
    if (place.offset + BlockBytes(place.tableCapacity) > size) std::abort();
  (void)FindReleaseBlock(file);
  auto place = FindInstallerBlock(file);
  if (!place.ok()) return 0;
  BlockContents block = ReadBlock(file, place.value());

  // What the builder writes over a block, a reader reads back unchanged.
  std::vector<uint8_t> copy(data, data + size);
  WriteBlock(copy, place.value(), block);
  if (!Same(ReadBlock(copy, place.value()), block)) std::abort();
  return 0;
}
