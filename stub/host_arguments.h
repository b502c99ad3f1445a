// The host installer's answers to --help, --version, --list and --check, given on the
// standard output before anything takes the screen; the DOS stub reads no arguments.
#pragma once

#include "release/release_block.h"

// The exit code when the first argument is one of those four and has been answered, or -1:
// then the installer runs as it always does, whatever the arguments.
int AnswerHostArguments(int argc, char** argv, const ReleaseBlock& release);
