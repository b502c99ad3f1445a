// DOS paths on the host: drive C: is the backend's drive root, "\" and "/" separate
// components, and each component matches case-insensitively what exists (exact match first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

struct HostPath {
  std::string path;    // absolute host path; empty when otherDrive
  bool otherDrive;     // names a drive other than C:, which does not exist here
  bool parentFound;    // every directory above the last component exists
  bool leafFound;      // the last component names an existing entry
  bool isRoot;         // no components remain: the root of drive C:
  std::string leaf;    // the last component as found on the host (or as given)
  std::string parent;  // host directory holding the last component
  bool inCurrent;      // a plain name (no drive, separator, "." or "..") in the current directory
  bool refused;        // a component that several names match without case, none exactly
  std::string byName;  // the absolute host path as names spell it, where path may go through
                       // the handle of a held directory
};

// Drive C: is the host's root here, so a directory path carries the host's whole path:
// cutting it at DOS's 127 characters would name another directory. Only the texts' own
// limit applies.
constexpr uint8_t kHostDirectoryPathLength = 255;

// Resolves a DOS path. A plain name is cut to maxLength characters as DOS cuts it; a path
// with a drive or a separator never is, since its cut would name another file or folder.
// "." and ".." resolve by name, never above the root; a relative path starts at the current
// directory (the process's, which lies inside the drive root). The leading components that
// name a held directory, without case, lead to it through its handle. A name with no match
// stays as given, so it is created so; one that several names match without case takes the
// exact spelling, or, with none, is refused.
HostPath ResolveDosPath(TextView dosPath, uint8_t maxLength);

// The drive root as a canonical host path, "" for the host's own root.
std::string DriveRootOnHost();

// The current directory's components below the drive root (none when it lies outside).
std::vector<std::string> CurrentComponents();

// ASCII letters compared without case, as DOS compares names.
bool SameDosName(const std::string& a, const std::string& b);
