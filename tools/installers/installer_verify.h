// `mksfx verify`: whether an installer is whole and consistent, as one line per problem.
#pragma once

#include <string>
#include <vector>

#include "tools/common/byte_source.h"
#include "tools/installers/installer_file.h"

// What makes an installer damaged: a table that does not match the package, or a region
// whose bytes differ from the digest the build recorded (the package read from file as it
// is hashed, never held). In file order; empty when neither.
std::vector<std::string> DamageProblems(const InstallerFile& installer, const ByteSource& file);

// Every problem found, in the order table, stream, package, names, texts, picture, viewer,
// digests;
// empty when the installer is whole and consistent. acceptAnyPicture and acceptAnyViewer
// drop the picture's and the viewer's checks, as the build's flags of those names do.
std::vector<std::string> InstallerProblems(const InstallerFile& installer, const ByteSource& file,
                                           bool acceptAnyPicture, bool acceptAnyViewer);

// What does not make the installer damaged but a releaser should know, one line each,
// starting "warning: ", as `mksfx build` warns: for a DOS stub, a file name (the installer's
// own, without its folder) that DOS does not start and entries named after common DOS
// drivers; for both, a bar step that gives the bar no cell.
std::vector<std::string> InstallerWarnings(const InstallerFile& installer,
                                           const std::string& fileName);
