// Drives: the default drive's letter and a drive's current directory as DOS keeps it.
#pragma once

#include <cstdint>

#include "platform/text.h"

// A-Z.
uint8_t DefaultDrive();
// The current directory of drive (A-Z) below its root, without drive or leading "\"
// ("DOS\GAMES", or empty at the root); false when the drive is not there.
bool DirectoryOfDrive(uint8_t drive, Text& below);
