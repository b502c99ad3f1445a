// `mksfx picture convert IN.ANS -o OUT.BIN`: ANSI art turned into a 4000-byte screen image.
#pragma once

#include <string>

#include "tools/common/result.h"

struct PictureConvertOptions {
  std::string input;
  std::string output;
};

// Writes the screen image drawn from the art; the art's notes are reported as warnings.
Status RunPictureConvert(const PictureConvertOptions& options);
