// What each backend supplies beneath the shared record files, byte streams, I/O checking and
// path expansion: handles by DOS name, their raw reads, writes and seeks, the way out after a
// report, and the drives' current directories.
#pragma once

#include <cstdint>

#include "platform/io_check.h"
#include "platform/text.h"

// Positions and sizes are in bytes, below 2 GB as DOS keeps them. Every call that names a
// CallSite reports its failure through IoFailed there; -1 stands for no handle.

// An existing file opened read-only, or -1.
int32_t OpenHandle(TextView name, CallSite at);
// A file created or truncated for reading and writing, or -1.
int32_t CreateHandle(TextView name, CallSite at);

// Up to count bytes, fewer only at the end of the file: the bytes read, or -1.
int32_t ReadHandle(int32_t handle, void* buffer, uint32_t count, CallSite at);
// All count bytes; fewer is 101. False after IoFailed.
bool WriteHandle(int32_t handle, const void* buffer, uint32_t count, CallSite at);
// Copies up to count bytes from the position of one handle to the position of the other,
// fewer only at the end of from: the bytes copied (both positions move by them), or -1. A
// short write is 101. scratch (scratchSize bytes) may carry the bytes on their way.
int32_t CopyHandleBytes(int32_t from, int32_t to, uint32_t count, uint8_t* scratch,
                        uint16_t scratchSize, CallSite at);
// Moves to position from the start. False after IoFailed.
bool SeekHandle(int32_t handle, int32_t position, CallSite at);
// The file's size, or -1; position gets the position, which stays unmoved.
int32_t HandleSize(int32_t handle, int32_t& position, CallSite at);

// Writes out what the backend holds back and closes; the handle is gone even when that
// fails. False after IoFailed.
bool CloseHandle(int32_t handle, CallSite at);
// Closes with any failure ignored.
void ReleaseHandle(int32_t handle);

// Erases the files claimed with ClaimScratchFile, failures ignored; StartReport does it
// first. On the host it is async-signal-safe, for the handlers of SIGTERM and SIGHUP.
void EraseScratchFiles();

// The run-time error report goes out in pieces: StartReport first, then each piece, then
// EndReport, which adds this backend's line break and ends the program with the exit code.
// Nothing is left to do about a report that cannot be written.
void StartReport();
void WriteReport(const char* chars, uint16_t count);
[[noreturn]] void EndReport(uint8_t code);

// ExpandPath tells the backend what it made of a path: DOS names have no case, but a host's
// names do, and the spelling the user typed tells which of two folders differing in case
// they meant.
void NoteExpandedPath(TextView given, TextView expanded);

// The default drive's letter, A-Z.
uint8_t DefaultDrive();
// The current directory of drive (A-Z) below its root, without drive or leading "\"
// ("DOS\GAMES", or empty at the root); false when the drive is not there.
bool DirectoryOfDrive(uint8_t drive, Text& below);
