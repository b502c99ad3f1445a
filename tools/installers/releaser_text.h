// The releaser's name in a block, as the installer shows it.
#pragma once

#include <string>

#include "tools/installers/release_block_io.h"

// The name the installer reads from the stored field (code page 437).
std::string ReleaserOf(const BlockContents& block);
