// Finding a name in a host directory without regard to case. A directory's names are read
// once and then kept current by the kernel's change notices (inotify), whichever process
// makes the change, so creating thousands of files does not read the directory thousands
// of times. Where notices cannot be had, every lookup reads the directory.
#pragma once

#include <string>

enum class CaseMatch { kNone, kOne, kSeveral };

// The entry of dir whose name equals name without case, in match when there is one; a name
// that several entries match (case twins such as "game" and "Game") is kSeveral, since
// choosing either would let whoever made the other one choose for us.
CaseMatch FindWithoutCase(const std::string& dir, const std::string& name, std::string& match);
