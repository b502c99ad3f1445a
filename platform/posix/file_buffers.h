// Host-side buffers beneath the DOS handles: a read-ahead or a write-behind buffer per open
// regular file, so that 128-byte stream buffers and 2 KB record blocks cost few host calls.
//
// What the program sees stays what one host call per DOS read or write would give: a
// position and a size that count held-back bytes, and a file opened a second time by this
// process makes both handles unbuffered, so each sees the other's writes at once. A buffered
// handle knows its file's size from the open and its own writes, as DOS keeps it in its
// open-file table, instead of asking the host at every query. Other
// processes see held-back bytes at the next flush: when the buffer fills, at a seek, at the
// close, before a program is run and before this one ends. A write that fails at a flush is
// reported by the operation that flushed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "platform/io_check.h"

// Every operation returns kIoOk or the DOS code of the host failure.

// Takes charge of a handle just opened; info is its fstat. The file the program sees starts
// at base in the host's file, where the handle stands. Fails only when another handle on the
// same file had held-back bytes that could not be written.
uint16_t StartBuffering(int32_t handle, const struct stat& info, bool writable, int64_t base = 0);
// Up to size bytes; fewer (in got) only at the end of the file.
uint16_t BufferedRead(int32_t handle, void* out, size_t size, size_t& got);
// All size bytes, perhaps held back until a flush; at is where the write was asked for,
// which names a failure at the end of the program.
uint16_t BufferedWrite(int32_t handle, const void* data, size_t size, CallSite at);
// Up to size bytes from one handle's position to the other's, fewer (in copied) only at the
// end of from: what from has read ahead first, then, with to's held-back bytes written out,
// in the kernel, or through memory where the kernel refuses (across file systems).
uint16_t BufferedCopy(int32_t from, int32_t to, size_t size, size_t& copied, CallSite at);
uint16_t BufferedSeek(int32_t handle, int64_t position);
// In bytes, held-back writes included.
uint16_t BufferedPosition(int32_t handle, int64_t& position);
uint16_t BufferedSize(int32_t handle, int64_t& size);
// Writes out what is held back and closes; the handle is released even when that fails.
uint16_t BufferedClose(int32_t handle);

// Writes out what every handle holds back. On a failure, the first one's code, and in
// failedAt where its bytes were written.
uint16_t FlushAllBuffers(CallSite& failedAt);
