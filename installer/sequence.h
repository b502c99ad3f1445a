// The installer's phases after startup: presentation, destination prompt, release
// information, unpacking and the finish that starts the release's viewer.
#pragma once

#include "release/release_block.h"

// Runs every phase in order and ends the program (exit code 0 unless a file operation fails).
[[noreturn]] void RunInstallerSequence(const ReleaseBlock& release);
