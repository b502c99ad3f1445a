// `mksfx preview INPUT -o OUT.png [--state ...]`: a screen of the installer as a PNG.
#pragma once

#include <string>

#include "tools/common/result.h"
#include "tools/pictures/psf_font.h"

struct PreviewOptions {
  std::string input;
  std::string output;
  std::string state = "picture";
  std::string destination;
  std::string font = kDefaultFontPath;
  std::string stub;  // the host stub installed with mksfx
};

// The screen of options.state drawn with options.font and written as a PNG.
Status RunPreview(const PreviewOptions& options);
