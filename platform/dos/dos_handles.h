// DOS file handles: open, create, read, write, seek and close, with failures reported
// through IoFailed at the caller's site. -1 stands for no handle.
#pragma once

#include <cstdint>

#include "platform/io_check.h"
#include "platform/text.h"

int32_t OpenHandle(TextView name, CallSite at);    // existing file, read only
int32_t CreateHandle(TextView name, CallSite at);  // created or truncated, read and write

// Bytes moved (up to count), or -1 after IoFailed.
int32_t ReadHandle(int32_t handle, void* buffer, uint32_t count, CallSite at);
int32_t WriteHandle(int32_t handle, const void* buffer, uint32_t count, CallSite at);

enum class SeekFrom : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };
// The new position, or -1 after IoFailed.
int32_t SeekHandle(int32_t handle, SeekFrom from, int32_t offset, CallSite at);

// False after IoFailed.
bool CloseHandle(int32_t handle, CallSite at);
// Closes with any failure ignored.
void ReleaseHandle(int32_t handle);
