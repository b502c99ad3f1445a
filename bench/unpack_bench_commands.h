// The commands the benchmark times beside the installer: cp, tar, openssl, and the
// self-extractors a user would pick instead (makeself without compression, Info-ZIP's
// unzipsfx with a stored zip).
#pragma once

#include <string>
#include <vector>

// Runs argv (searched in PATH) in directory, standard output discarded unless keepOutput;
// true when it exits with 0.
bool RunCommand(const std::vector<std::string>& argv, const std::string& directory = ".",
                bool keepOutput = false);

// The same, standard output discarded, with the command's peak memory.
struct CommandRun {
  bool ok;
  long maxRssKiB;  // the child's max RSS (wait4)
};
CommandRun RunMeasured(const std::vector<std::string>& argv);

// Whether a program of that name is in PATH.
bool HaveProgram(const std::string& name);

// Builds the peers' archives of sourceDirectory (untimed preparation).
bool MakeMakeselfArchive(const std::string& sourceDirectory, const std::string& archive);
bool MakeUnzipSfxArchive(const std::string& sourceDirectory, const std::string& archive);

// The extraction commands themselves, into an existing empty directory.
std::vector<std::string> MakeselfExtraction(const std::string& archive, const std::string& target);
std::vector<std::string> UnzipSfxExtraction(const std::string& archive, const std::string& target);
