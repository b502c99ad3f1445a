// `mksfx verify INSTALLER`: the installer checked as a whole.
#pragma once

#include <string>

#include "tools/common/result.h"

struct VerifyOptions {
  std::string installer;
  bool acceptAnyPicture = false;
  bool acceptAnyViewer = false;
  bool quiet = false;
};

// Each problem and warning a line on the standard error; true when the installer is whole.
Result<bool> RunVerify(const VerifyOptions& options);
