// The scratch files on the host: each claimed one is held open, beside a handle on the
// directory it was made in, so that reading, renaming and erasing it go to that very file.
#pragma once

#include "platform/posix/dos_path.h"

// Whether file is a claimed scratch file; if so, a new read-only descriptor on it (or -1
// with errno), whatever its name leads to now.
bool OpenScratchFile(const HostPath& file, int& fd);
// Whether file is a claimed scratch file; if so it is erased where its name still leads to
// it (a file someone else put under the name is left alone), the claim ends, and code gets
// 0 or the host error (ENOENT when nothing stands there).
bool EraseScratchFile(const HostPath& file, int& error);
// Whether from is a claimed scratch file; if so that file is given the name to (never
// another file someone put under from's name), the claim ends, and error gets 0 or the
// host error.
bool RenameScratchFile(const HostPath& from, const HostPath& to, int& error);
