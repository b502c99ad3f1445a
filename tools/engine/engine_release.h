// An installer's release block as the installer's own code reads it: copied out of the
// installer file into a ReleaseBlock of this build's layout, for the logic to run on.
#pragma once

#include "release/release_block.h"
#include "tools/common/result.h"
#include "tools/installers/installer_file.h"

// Fills block from the installer's bytes; an error when its table has more rows in use
// than this build's ReleaseBlock holds.
Status CopyReleaseBlock(const InstallerFile& installer, ReleaseBlock& block);
