// A recording as one web page that plays it: the terminal-recording player (asciinema's, from
// npm, bundled into mksfx at build time), its stylesheet and the cast, in a single file.
#pragma once

#include <string>

// False when this mksfx was built without the player (npm was not at hand).
bool WebPlayerBundled();

// The page for a cast; title names what it shows.
std::string WebPageOfCast(const std::string& cast, const std::string& title);
