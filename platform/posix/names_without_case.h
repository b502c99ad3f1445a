// Finding a name in a host directory without regard to case. A directory's names are read
// once and then kept current by the kernel's change notices (inotify), whichever process
// makes the change, so creating thousands of files does not read the directory thousands
// of times. Where notices cannot be had, every lookup reads the directory.
#pragma once

#include <string>

// The entry of dir whose name equals name without case; the smallest such name when the
// host holds several, so the choice does not depend on directory order.
bool FindWithoutCase(const std::string& dir, const std::string& name, std::string& match);
