// Files that ship beside the builder: the stub in the same folder as the running mksfx.
#pragma once

#include <filesystem>
#include <string>

// The file of that name in the running program's folder (just the name if that folder
// cannot be found).
std::filesystem::path BesideThisProgram(const std::string& name);
