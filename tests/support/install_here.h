// An installer run to its end in a pseudo-terminal of its own, Enter answering every
// question, so that it installs into the folder it starts in.
#pragma once

#include <string>

// Empty when the installer reached its last wait and ended with exit code 0; otherwise where
// it stopped, with the screen as it was then.
std::string InstallHere(const std::string& installer, const std::string& folder);
