// The line the activity log shows for an entry: where a file lands, or the directory entered.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "release/release_block.h"

constexpr uint8_t kDisplayLineLength = 78;
using DisplayLine = FixedText<kDisplayLineLength>;

// For a file, its directory relative to the destination (current is where unpacking stands)
// and its name; for a directory, its name and "\"; for any other kind, nothing. Cut to 78.
DisplayLine DisplayLineOf(const FileEntry& entry, TextView destination, TextView current);
