// `mksfx picture default -o OUT.BIN`: the picture the stub shows when a release brings none,
// written as a screen image to start a release's own picture from.
#pragma once

#include <string>

#include "tools/common/result.h"

struct PictureDefaultOptions {
  std::string output;
};

Status RunPictureDefault(const PictureDefaultOptions& options);
