// Fuzz target: an installer's bytes as its readers take them (the stub image its executable
// header gives, the one release block in it and the block's fields), and writing back what
// was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "tools/installers/installer_file.h"
#include "tools/installers/release_block_io.h"

namespace {

bool SameEntries(const std::vector<BlockEntry>& a, const std::vector<BlockEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].packageOffset != b[i].packageOffset ||
        a[i].size != b[i].size || a[i].kind != b[i].kind || a[i].storage != b[i].storage)
      return false;
  return true;
}

// Field by field; the bar step by its bytes, as a NaN read from a file is one too.
bool Same(const BlockContents& a, const BlockContents& b) {
  return a.stubImageSize == b.stubImageSize &&
         std::memcmp(&a.barStep, &b.barStep, sizeof a.barStep) == 0 &&
         a.viewerName == b.viewerName && a.packageDigest == b.packageDigest &&
         std::memcmp(&a.package, &b.package, sizeof a.package) == 0 &&
         a.screenImage == b.screenImage && a.releaserField == b.releaserField &&
         a.timeText == b.timeText && a.dateText == b.dateText && SameEntries(a.entries, b.entries);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  // The seal's and the builder's search of a bare stub.
  for (const BlockPlace& place : ReleaseBlocksIn(file))
    if (place.offset + BlockBytes(place.tableCapacity) > size) std::abort();
  (void)FindReleaseBlock(file);

  auto installer = ReadInstallerBytes(file, "input");
  if (!installer.ok()) {
    if (installer.error().empty()) std::abort();  // every refusal says why
    return 0;
  }
  const InstallerFile& read = installer.value();
  const BlockPlace& place = read.place;
  if (read.stubImage.size() > size || read.stub.imageBytes != read.stubImage.size() ||
      place.offset + BlockBytes(place.tableCapacity) > read.stubImage.size() ||
      read.block.entries.size() > static_cast<size_t>(place.tableCapacity))
    std::abort();

  // What the builder writes over a block, a reader reads back unchanged.
  std::vector<uint8_t> copy(read.stubImage);
  WriteBlock(copy, place, read.block);
  if (!Same(ReadBlock(copy, place), read.block)) std::abort();
  return 0;
}
