// Byte ranges of open host files presented as files of their own: the builder's extract lets
// the engine read an installer's package where it lies, instead of a separated copy of it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/dos_path.h"

// From now on, opening the name in hostDirectory (a canonical host path) for reading opens the
// bytes of fd from offset to its end, as a file that starts there; erasing it ends that and
// leaves fd's file alone, and so does creating a file of that name. One name at a time.
void PresentFileRange(const std::string& hostDirectory, const std::string& name, int fd,
                      int64_t offset);

// Whether path is the presented name; if so, a fresh read-only descriptor at the range's start
// (or -1 with errno) and the range's offset.
bool OpenPresented(const HostPath& path, int& fd, int64_t& offset);
// Ends the presentation when path names it; false when it does not.
bool ErasePresented(const HostPath& path);
