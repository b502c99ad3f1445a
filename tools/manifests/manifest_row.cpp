// The manifest entry's name checked and stored as the table holds it, and named in messages.
#include "tools/manifests/manifest_row.h"

#include <cstdint>

#include "tools/common/cp437.h"
#include "tools/manifests/dos_name.h"

Result<BlockEntry> BlockEntryOf(const ManifestEntry& entry) {
  auto name = DosName(entry.name);
  if (!name.ok()) return Fail("the name " + name.error() + DirectoryEntryHint(entry.name));
  return BlockEntry{name.value(), 0, 0, static_cast<uint8_t>(entry.kind), kStoredEntry};
}

std::string EntryPlace(const ManifestEntry& entry) {
  if (entry.number == 0) return ShownHostText(entry.found.string());
  return "entry " + std::to_string(entry.number) + " (" + Quoted(entry.name) + ", line " +
         std::to_string(entry.line) + ")";
}
