// The block's header and fields share one layout in every stub of a layout version; only
// the table's capacity differs, so the rows in use are copied one by one.
#include "tools/engine/engine_release.h"

#include <cstddef>
#include <cstring>

#include "tools/common/table_row.h"

Status CopyReleaseBlock(const InstallerFile& installer, ReleaseBlock& block) {
  const int32_t rows = static_cast<int32_t>(installer.block.entries.size());
  if (rows > kTableCapacity)
    return Fail("the table has " + std::to_string(rows) + " entries; this mksfx holds at most " +
                std::to_string(kTableCapacity));
  const uint8_t* from = installer.stubImage.data() + installer.place.offset;
  std::memset(&block, 0, sizeof block);
  std::memcpy(&block, from, offsetof(ReleaseBlock, table));
  const std::vector<FileEntry> stored =
      StoredRows(std::span<const uint8_t>(installer.stubImage)
                     .subspan(installer.place.offset + offsetof(ReleaseBlock, table)),
                 rows);
  std::copy(stored.begin(), stored.end(), block.table);
  block.tableCapacity = kTableCapacity;
  return Ok();
}
