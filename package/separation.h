// Package separation and index check: the package appended behind the stub image is
// copied out of the installer's own file into the temporary package, which is then checked.
#pragma once

#include <cstdint>

#include "release/release_block.h"

// Copies bytes offset .. end of the own executable into "TEMPINST.TRV" in the current
// directory, 2048 bytes at a time, and returns the CRC-32 of the bytes copied. A file shorter
// than offset ends the program with the short-read code 100; any failing file operation ends
// it through the run-time error report.
uint32_t SeparatePackage(int32_t offset);

// Opens the temporary package: an empty one ends the program with exit code 0 and no
// message; one the table does not describe exactly (CheckReleaseTable), or whose separated
// CRC is not the one the block records (a package damaged after the build), ends it with code
// 100, as a truncated one; otherwise reads its leading word and closes it.
void CheckIndex(const ReleaseBlock& release, uint32_t separatedCrc);
