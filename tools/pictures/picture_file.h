// Reading an installer picture from a file: a 4000-byte screen image (.BIN, also with a
// SAUCE record behind it) or ANSI art (.ANS), told apart by the file's extension.
#pragma once

#include <string>

#include "tools/common/result.h"
#include "tools/pictures/ansi_art.h"

// The picture, with notes on what ANSI art could not keep; an error names the file.
Result<ConvertedArt> ReadPictureFile(const std::string& path);

// True when the path ends in ".ans", in any case.
bool IsAnsiArtPath(const std::string& path);
