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
};

// Drive C: is the host's root here, so a directory path carries the host's whole path:
// cutting it at DOS's 127 characters would name another directory. Only the texts' own
// limit applies.
constexpr uint8_t kHostDirectoryPathLength = 255;

// Resolves a DOS path cut to maxLength characters. "." and ".." resolve by name, never
// above the root; a relative path starts at the current directory (the process's, which
// lies inside the drive root). A name with no match stays as given, so it is created so.
HostPath ResolveDosPath(TextView dosPath, uint8_t maxLength);

// The drive root as a canonical host path, "" for the host's own root.
std::string DriveRootOnHost();

// The current directory's components below the drive root (none when it lies outside).
std::vector<std::string> CurrentComponents();

// ASCII letters compared without case, as DOS compares names.
bool SameDosName(const std::string& a, const std::string& b);
