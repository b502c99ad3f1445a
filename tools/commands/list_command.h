// `mksfx list INSTALLER [--json]`: the release as the installer's stub will see it.
#pragma once

#include <string>

#include "tools/common/result.h"

struct ListOptions {
  std::string installer;
  bool json = false;
};

// The listing, as text or as JSON, on the standard output.
Status RunList(const ListOptions& options);
