// The files this program made, each known by device and inode under the path that named it,
// so that finding one again by name tells whether it is still the file that was written.
#pragma once

#include <string>

// fd is the file just created under path (as the resolver gave it).
void NoteMadeFile(const std::string& path, int fd);
// The file made under from now stands under to.
void MoveMadeFile(const std::string& from, const std::string& to);
void ForgetMadeFile(const std::string& path);
// False when path named a file made here and fd is another file.
bool IsTheMadeFile(const std::string& path, int fd);
