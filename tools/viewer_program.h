// Whether an installer can start its viewer: a DOS installer starts what DOS's EXEC starts,
// a host installer what this machine executes. Checked when the installer is built.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/result.h"

enum class Target { kHost, kDos };

// The target a stub is for, from its first bytes: an MZ header makes it a DOS program.
Target TargetOfStub(std::span<const uint8_t> firstBytes);
// The same from the stub's file (the host when it cannot be read: the build says why).
Target TargetOfStubFile(const std::filesystem::path& stub);

// Ok when an installer for target can start the file at source, installed under name (the
// 8.3 name as the destination gets it); otherwise why not, starting with the name.
Status CheckViewerProgram(Target target, const std::string& name,
                          const std::filesystem::path& source);
