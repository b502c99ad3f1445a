// The host permissions a new file gets: DOS says by extension what runs, the host by mode.
#pragma once

#include <sys/types.h>

#include <string>

// 0755 for names ending in .EXE, .COM or .BAT (any case), else 0644; the umask applies.
mode_t CreationMode(const std::string& name);
