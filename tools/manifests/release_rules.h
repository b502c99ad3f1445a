// The invariants that the stub relies on but does not check, shared by `mksfx build`, which
// checks a manifest before it writes an installer, and `mksfx verify`, which checks the
// block of an installer that exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/result.h"

// A table row as the rules see it: its name as the releaser wrote it (for messages), the
// valid upper-case 8.3 name it is stored as, and its kind.
struct RuleEntry {
  std::string written;
  std::string name;
  uint8_t kind;
};

// "entry 3 ("FILE_ID.PCB")", numbered from 1.
std::string EntryLabel(size_t index, const std::string& written);

// Where the entries land: none takes a name the installer uses for its own scratch files
// ("TEMPINST.TRV", "TEMPUNP.TMP"), and no two install under one name in one directory (a
// word-encoded entry counts under the name it installs as). The first problem, in table order.
Status CheckEntryPlaces(const std::vector<RuleEntry>& entries);

// The viewer (upper-case) is "\" and the installed name of a file entry placed directly in
// the destination, that is before any directory entry.
bool ViewerInDestination(const std::string& viewer, const std::vector<RuleEntry>& entries);
extern const char kViewerRule[];

// The progress bar's cells per entry times the entries stay within its 25 cells.
Status CheckBarStep(double barStep, size_t entries);

// A release-information line (prefix + value, in cells) fits the activity-log row that
// later covers it.
Status CheckInformationLine(const std::string& key, const std::string& prefix,
                            const std::string& value, const std::string& written);
