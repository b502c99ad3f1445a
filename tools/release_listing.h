// `mksfx list`: the release as the stub will see it, as a table for people or as JSON.
#pragma once

#include <string>

#include "tools/installer_file.h"

std::string ListingText(const InstallerFile& installer);
std::string ListingJson(const InstallerFile& installer);

// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8);
