// A program started with a standard stream closed hands that number to the first file it
// opens: its messages, or a child's report, would then land in that file. And what it prints
// must reach its reader, or the run has failed.
#pragma once

// Opens each closed standard stream (0, 1, 2) on /dev/null; false when that cannot be done.
bool OpenClosedStandardStreams();

// Flushes the standard output. When anything written to it was lost (a full disk behind a
// redirection), says so on the standard error and returns failure for a run that succeeded.
int FinishStandardOutput(const char* program, int exitCode, int failureCode);
