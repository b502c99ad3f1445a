// Whether an installer can start its viewer: a DOS installer starts what DOS's EXEC starts,
// a host installer what this machine executes. Checked when an installer is built and
// verified.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/common/result.h"
#include "tools/manifests/stub_kind.h"

// Ok when an installer whose stub is of that kind can start a file installed under name (the
// 8.3 name the destination gets) of size bytes that begins with first (its first four bytes,
// fewer when it is shorter); otherwise why not, starting with the name.
Status CheckViewerProgram(StubKind kind, const std::string& name, uint64_t size,
                          std::span<const uint8_t> first);

// The same for the file at source.
Status CheckViewerFile(StubKind kind, const std::string& name, const std::filesystem::path& source);
