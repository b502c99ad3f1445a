// The mksfx commands, a file each: each adds itself to the command line, whose parse only
// fills its options; its callback runs the command's one function over them (RunBuild,
// RunList, ...) and leaves the process's exit code in exitCode.
#pragma once

#include <CLI/CLI.hpp>

void AddBuildCommand(CLI::App& app, int& exitCode);
void AddListCommand(CLI::App& app, int& exitCode);
void AddVerifyCommand(CLI::App& app, int& exitCode);
void AddExtractCommand(CLI::App& app, int& exitCode);
void AddPreviewCommand(CLI::App& app, int& exitCode);
void AddPictureCommand(CLI::App& app, int& exitCode);
// The picture group's own commands, added to `mksfx picture`.
void AddPictureCheckCommand(CLI::App& picture, int& exitCode);
void AddPictureConvertCommand(CLI::App& picture, int& exitCode);
void AddPictureDefaultCommand(CLI::App& picture, int& exitCode);
void AddRecordCommand(CLI::App& app, int& exitCode);
