// A program started with a standard stream closed hands that number to the first file it
// opens: its messages, or a child's report, would then land in that file.
#pragma once

// Opens each closed standard stream (0, 1, 2) on /dev/null; false when that cannot be done.
bool OpenClosedStandardStreams();
