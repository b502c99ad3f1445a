// A manifest's entry as the builder's table row it becomes: the one place where the two
// meet.
#pragma once

#include "tools/common/result.h"
#include "tools/common/table_row.h"
#include "tools/manifests/manifest.h"

// The row for entry: its name as the table stores it (a valid 8.3 name in upper case), its
// kind, stored, its offset and size zero until the package is planned. An error says why
// the name cannot be stored.
Result<BlockEntry> BlockEntryOf(const ManifestEntry& entry);

// How messages name the entry: "entry 4 ("README.TXT", line 17)" for a manifest's, the path
// of its file or folder for a --from folder's.
std::string EntryPlace(const ManifestEntry& entry);
