// MS-DOS 8.3 file names as the installer writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/common/result.h"

// The name upper-cased, when it is a valid 8.3 name that the installer can write: one to
// eight name characters, optionally a dot and one to three more; letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~; no device name (CON, NUL, COM1, ...). Otherwise an error
// saying why.
Result<std::string> DosName(std::string_view name);

// Why DOS could not start a program file of this name (not an 8.3 name, or ending in neither
// .EXE nor .COM); none when it can.
std::optional<std::string> DosProgramNameProblem(std::string_view fileName);

// For a manifest name with a folder in it ("DOCS/README.TXT"): how the manifest says that
// instead, with a directory entry. Empty for any other name.
std::string DirectoryEntryHint(std::string_view name);
