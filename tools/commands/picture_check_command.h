// `mksfx picture check FILE [--house]`: every place where a picture breaks the layout.
#pragma once

#include <string>

#include "tools/common/result.h"

struct PictureCheckOptions {
  std::string file;
  bool house = false;
};

// Each note and problem a line on the standard output; true when the picture suits.
Result<bool> RunPictureCheck(const PictureCheckOptions& options);
