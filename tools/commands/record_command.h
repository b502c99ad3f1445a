// `mksfx record INSTALLER -o FILE.gif ...`: a run of the installer recorded.
#pragma once

#include <string>

#include "tools/common/result.h"
#include "tools/pictures/psf_font.h"
#include "tools/record/key_script.h"

struct RecordOptions {
  std::string installer;
  std::string output;
  std::string keys = kDefaultKeyScript;
  std::string destination;
  std::string font = kDefaultFontPath;
  std::string cast;
  std::string html;
};

// The installer run on the key script, written as a GIF, and as a cast and a page when asked.
Status RunRecord(const RecordOptions& options);
