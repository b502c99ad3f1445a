// The invariants that the stub relies on but does not check, shared by `mksfx build`, which
// checks a manifest before it writes an installer, and `mksfx verify`, which checks the
// block of an installer that exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/result.h"
#include "tools/common/table_row.h"

// The rules see a table as its rows, each name the valid upper-case 8.3 name it is stored
// as, and beside them, for messages, how each row is named: by its place in the table for an
// installer's, by its place in the manifest for a build's.

// "entry 3 ("FILE_ID.PCB")", numbered from 1.
std::string EntryLabel(size_t index, const std::string& written);
// The label of each row of an installer's table, its name shown in UTF-8.
std::vector<std::string> EntryLabels(const std::vector<BlockEntry>& entries);

// Where the entries land: none takes a name the installer uses for its own scratch files
// ("TEMPINST.TRV", "TEMPUNP.TMP"), and no two install under one name in one directory (a
// word-encoded entry counts under the name it installs as). Every problem, in table order.
std::vector<std::string> CheckEntryPlaces(const std::vector<BlockEntry>& entries,
                                          const std::vector<std::string>& labels);

// The viewer (upper-case) is "\" and the installed name of a file entry placed directly in
// the destination, that is before any directory entry.
bool ViewerInDestination(const std::string& viewer, const std::vector<BlockEntry>& entries);
extern const char kViewerRule[];

// The progress bar's cells per entry times the entries stay within its 25 cells; named is
// how messages name the step (its key, or the option it was given as). entries 0: unknown.
Status CheckBarStep(double barStep, size_t entries, const std::string& named = "bar_step");
// A warning when the step gives no cell at all: the bar then stays empty until the end.
// givenAs names the step as it was given ("bar_step", "--bar-step", "the bar step" for an
// installer's); empty when the build chose it, as the default.
std::optional<std::string> EmptyBarWarning(double barStep, size_t entries,
                                           const std::string& givenAs);

// A release-information line (prefix + value, in cells) fits the activity-log row that
// later covers it.
Status CheckInformationLine(const std::string& key, const std::string& prefix,
                            const std::string& value, const std::string& written);
