// `mksfx extract INSTALLER [-C DIR]`: the release unpacked by the installer's own code.
#pragma once

#include <string>

#include "tools/common/result.h"

struct ExtractOptions {
  std::string installer;
  std::string directory = ".";
  bool verbose = false;
  bool quiet = false;
  bool noVerify = false;
};

// Unpacks into options.directory, a line per entry unless quiet.
Status RunExtract(const ExtractOptions& options);
