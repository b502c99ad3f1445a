// Running mksfx's command line: a mistake in the command line is a usage error with its own
// exit code, a failed command exits 1, and no exception escapes.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

constexpr int kExitFailure = 1;  // the command ran and failed
constexpr int kExitUsage = 2;    // the command line was wrong; nothing was done

// Builds the whole command line into app; each command leaves its exit code in exitCode.
using CommandLineBuilder = std::function<void(CLI::App& app, int& exitCode)>;

// Builds the command line, parses argv and runs the command given. Returns the process's
// exit code: 0, kExitFailure or kExitUsage.
int RunCommandLine(const CommandLineBuilder& build, int argc, char** argv);
