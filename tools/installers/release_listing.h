// `mksfx list`: the release as the stub will see it, as a table for people or as JSON.
#pragma once

#include <string>

#include "tools/installers/installer_file.h"

// shippedStub: the stub image is byte for byte one this mksfx ships (ShippedStubOf).
std::string ListingText(const InstallerFile& installer, bool shippedStub);
std::string ListingJson(const InstallerFile& installer, bool shippedStub);

// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8);
