// Paths the user names, looked at before anything is read or written, so that a folder, a
// device, a missing or unreadable file gets a message instead of a failed read.
#pragma once

#include <string>

#include "tools/common/result.h"

enum class EmptyFile { kRefused, kAccepted };

// Ok when path is a regular file this process can open for reading (and, unless accepted,
// holds at least one byte); otherwise a message that starts with the path and says why.
Status CheckInputFile(const std::string& path, EmptyFile empty = EmptyFile::kRefused);

// Ok when a file can be written at path: it is no folder and its folder exists. what names
// the option for the message ("-o").
Status CheckOutputFile(const std::string& path, const std::string& what);
