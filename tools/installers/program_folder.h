// Files that ship with the builder: the stubs beside the running mksfx (the build tree) or
// in the installed tree's stub folder, found from mksfx's own place so a moved prefix works.
#pragma once

#include <filesystem>
#include <string>

#include "tools/common/result.h"

// The file of that name in the running program's folder (just the name if that folder
// cannot be found).
std::filesystem::path BesideThisProgram(const std::string& name);

// The stub file of that name ("sfx-stub", "SFXSTUB.EXE"): beside the running program, else
// in the stub folder of the tree it is installed in; an error naming both places otherwise.
Result<std::filesystem::path> FindStub(const std::string& name);
