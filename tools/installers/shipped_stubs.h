// The stubs this mksfx ships beside it, and whether an installer's stub is one of them:
// a stub is code that runs, so only a stub known byte for byte is known to do what its
// block says.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "tools/installers/installer_file.h"

// The host stub, then the DOS stub, where this mksfx finds its stubs (those it finds).
std::vector<std::filesystem::path> ShippedStubPaths();

// A stub of a kind and length that this mksfx ships keeps its block where the shipped one
// does: a block found elsewhere is a decoy the stub never reads (its own block's signature
// wiped). An error then; Ok for any other stub.
Status CheckKnownBlockPlace(const InstallerFile& installer);

// The shipped stub whose image is the installer's byte for byte outside the release block
// (same length, block at the same place), if there is one.
std::optional<std::filesystem::path> ShippedStubOf(const InstallerFile& installer);
