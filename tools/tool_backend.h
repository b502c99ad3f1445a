// The emulated PC's hooks for the builder's own runs of the installer's code: no terminal,
// a virtual clock, a key always at hand, and drive C: rooted in a folder the tool chooses.
#pragma once

#include <string>

// Drive C: is this host directory (absolute, no trailing "/"). Until it is set, drive C:
// names a folder that does not exist, so no stray file operation reaches the host.
void ToolSetDriveRoot(const std::string& hostDirectory);
// What OwnExecutablePath returns: a DOS path on drive C:.
void ToolSetOwnExecutablePath(const std::string& dosPath);
