// Writes that go out whole, to a file or a pipe.
#pragma once

#include <cstddef>

// Writes all size bytes to fd, restarting after signals and short writes: 0, or the errno
// of the failure (ENOSPC for a write that moved nothing).
int WriteAllBytes(int fd, const void* data, size_t size);
