// DOS processes: the running program's own file, running another program, ending.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Full path of the running program's file as DOS recorded it at load.
Text OwnExecutablePath();
// Runs that file (no search) with the command line (at most 126 characters) and this
// program's environment, waits, and returns 0 or the DOS code. Unchecked.
uint16_t RunProgram(TextView path, TextView commandLine);
// True when DOS's EXEC can start a file of this name: one ending in .EXE or .COM, in any
// case. EXEC loads any other file as a .COM image, so a batch file's text would run as
// machine code; batch files need the command interpreter, which is not started.
bool IsDosProgramName(TextView path);
// Ends the process with that exit code.
[[noreturn]] void EndProgram(uint8_t code);
