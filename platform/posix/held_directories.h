// Directories the program started in or decided on, held open from then on: a path that
// named one leads to it through its handle, whatever has been renamed or linked since.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct HeldDirectory {
  std::string hostPath;            // absolute, spelled as the host has it ("" is the root)
  std::vector<std::string> parts;  // its components, as the host spells them
  int fd;                          // an O_PATH handle
  std::string handlePath;          // the handle as a path: "/proc/self/fd/N"
};

// Holds fd (a directory handle, taken over) as the directory hostPath names. The directory
// the program starts in stays held for the whole run; the others give way, oldest first,
// when more are held than a run needs.
void HoldDirectory(int fd, const std::string& hostPath, bool forTheWholeRun = false);

// The held directory, still linked somewhere, whose components match the most leading
// components of parts (an absolute host path's, below root) without case; matched gets how
// many. nullptr when none does.
const HeldDirectory* HeldPrefixOf(const std::string& root, const std::vector<std::string>& parts,
                                  size_t& matched);
// The held directory the process is in now, or nullptr.
const HeldDirectory* HeldCurrentDirectory();
