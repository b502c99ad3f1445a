// The block of this stub. It lives in its own translation unit so that the compiler never
// folds its values into code: the stub reads the bytes that a builder patched.
#pragma once

#include "release/release_block.h"

extern const ReleaseBlock TheReleaseBlock;
