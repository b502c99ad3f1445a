// `mksfx verify`: whether an installer is whole and consistent, as one line per problem.
#pragma once

#include <string>
#include <vector>

#include "tools/installer_file.h"

// Every problem found, in the order block, table, package, texts, picture, digest; empty
// when the installer is whole and consistent. acceptAnyPicture drops the picture's checks,
// as `mksfx build --accept-any-picture` does.
std::vector<std::string> InstallerProblems(const InstallerFile& installer, bool acceptAnyPicture);
