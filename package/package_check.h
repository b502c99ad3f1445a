// Whether the package is the one the block describes: the decision startup takes before the
// destination prompt, and the check of the installer's own file that writes nothing.
#pragma once

#include <cstdint>

#include "release/release_block.h"

// A package of length bytes whose CRC-32 is crc is the block's when the table describes it
// exactly (CheckReleaseTable), the viewer lies in the destination, the CRC is the recorded one
// and a stream's settings are ones this stub's decoder runs.
bool PackageMatchesBlock(const ReleaseBlock& release, int32_t length, uint32_t crc);

// The length of what lies behind the stub image of the own executable (0: nothing appended),
// read from its size alone; a file cut short inside the stub image ends the program with the
// short-read code 100.
int32_t OwnPackageLength(const ReleaseBlock& release);

// Reads the package behind the stub image of the own executable and decides as startup does,
// writing nothing: returns the package's length (0: nothing appended, nothing to check). A
// file cut short inside the stub image or a package that is not the block's ends the program
// with the short-read code 100, a failing file operation through the run-time error report.
int32_t CheckOwnPackage(const ReleaseBlock& release);
