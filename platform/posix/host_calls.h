// The system calls behind the DOS services: restarted after signals, and confined beneath a
// folder when one is set.
#pragma once

#include <sys/types.h>

#include "platform/posix/dos_path.h"

// What the calls below take for a resolved DOS path: a plain name in the current directory
// alone, which the host then finds from the directory the process is in, so that a link
// swapped in above it during the run (where the path that led there now leads elsewhere)
// is never followed; beneath a confining folder, and for any other name, the whole path.
const char* HostName(const HostPath& file);

// The calls themselves: -1 with errno on failure, like the system's. Reads and writes are
// restarted when a signal interrupts them before any byte moved.
int HostOpen(const char* path, int flags, mode_t mode = 0);
ssize_t HostRead(int fd, void* buffer, size_t size);
ssize_t HostWrite(int fd, const void* buffer, size_t size);
// copy_file_range from one file's position to the other's.
ssize_t HostCopyRange(int from, int to, size_t size);
int HostClose(int fd);
int HostMakeDirectory(const char* path, mode_t mode);
// A regular file created, or an existing one of its own truncated, for reading and writing:
// an entry that is not a plain regular file of this program's owner (a file another user
// made, one others may write, a symbolic link, a file with further hard links, a pipe, a
// device) is never written through; it is removed and a new file is made exclusively in its
// place, as archive extractors do. Confined, such an entry is refused (ELOOP).
int HostCreateFile(const char* path, mode_t mode);
// Changes into a directory below the current one without following a link there: a
// symbolic link of that name is replaced by a new, empty directory (confined, it is refused).
// A folder that someone but its owners could change (another user's, or one anyone may
// write) is refused (EACCES).
int HostEnterSubdirectory(const char* path);
int HostChangeDirectory(const char* path);
int HostErase(const char* path);
// Never replaces an existing entry where the file system can promise it.
int HostRename(const char* from, const char* to);

// From now on every call above that takes a path resolves it beneath folder (a canonical
// absolute host path) one component at a time from a handle, never following a symbolic
// link at any depth: a link met fails with ELOOP, a path outside folder with EXDEV. A link
// that appears while the process runs cannot redirect it. False with errno when folder
// cannot be opened.
bool HostConfineBeneath(const char* folder);
// Whether paths are confined; no directory is held then, as every path goes from the folder.
bool HostConfined();
