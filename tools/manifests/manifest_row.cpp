// The manifest entry's name checked and stored as the table holds it.
#include "tools/manifests/manifest_row.h"

#include <cstdint>

#include "tools/manifests/dos_name.h"

Result<BlockEntry> BlockEntryOf(const ManifestEntry& entry) {
  auto name = DosName(entry.name);
  if (!name.ok()) return Fail("the name " + name.error() + DirectoryEntryHint(entry.name));
  return BlockEntry{name.value(), 0, 0, static_cast<uint8_t>(entry.kind), kStoredEntry};
}
