// DOS directories and paths: make, change, current, find-first and path expansion.
#pragma once

#include <cstdint>

#include "platform/io_check.h"
#include "platform/text.h"

constexpr uint8_t kMaxDirectoryNameLength = 127;  // longer paths are cut

// One directory; a missing parent is 3, an existing name 5. Checked.
void MakeDirectory(TextView path, CallSite at = CallSite::Here());
// Empty: nothing. A leading "X:" selects drive X first (15 if it cannot be); "X:" alone
// ends there. Then the current directory changes (3 if missing). Checked.
void ChangeDirectory(TextView path, CallSite at = CallSite::Here());
// Changes into name, a directory directly below the current one (3 if it is missing or no
// directory). Where the host has symbolic links, one of that name is never entered, which
// would send every later write elsewhere: it is replaced by a new, empty directory. Checked.
void EnterSubdirectory(TextView name, CallSite at = CallSite::Here());
// The default drive's directory, like C:\DOS, or C:\ at a root. Never fails.
Text CurrentDirectory();
// Find-first with attribute 10h: 0 when an ordinary file or directory of that name exists,
// else the DOS code (2, 3, 18). Unchecked.
uint16_t FindEntry(TextView path);
// Full upper-case path with drive: "." and ".." resolved, at most 255 characters.
Text ExpandPath(TextView path);
