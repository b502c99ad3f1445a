// The names that common DOS drivers take: DOS opens the driver for such a name in any folder
// and with any extension, so on a PC where it is loaded the DOS stub stops at that entry.
#pragma once

#include <string>
#include <vector>

#include "tools/manifests/release_rules.h"

// One warning per entry whose name before any dot is a common driver's, in table order:
// "warning: entry 3 ("emmxxxx0.txt"): EMMXXXX0 is ...".
// labels: how messages name each row (release_rules.h).
std::vector<std::string> DriverNameWarnings(const std::vector<BlockEntry>& entries,
                                            const std::vector<std::string>& labels);
