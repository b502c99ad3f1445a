// What this process has made and not yet finished (temporary files and folders) and the
// children it runs: when SIGINT, SIGTERM or SIGHUP would end it, the children are killed
// first, what was made is removed, and then the signal ends the process as it would have.
#pragma once

#include <sys/types.h>

#include <string>

// Once, first in main, before any other thread or child: from then on the three signals are
// taken by a thread of their own. Without it (a test of the parts) nothing is caught and
// the rest only keeps its records. False with errno when the thread cannot start.
bool CatchEndingSignals();

// mkstemp and mkdtemp on pattern, the path registered in the same step, so that no signal
// falls between the two: a descriptor or -1, true or false, with errno.
int MakeTemporaryFile(std::string& pattern);
bool MakeTemporaryFolder(std::string& pattern);
// Done with it: renamed into place, or removed.
void ForgetMade(const std::string& path);

// fork, with the child registered in the parent. The child gets the signals back as they
// were and dies when its parent does (or ends at once if the parent is gone already); it
// must not call anything here.
pid_t ForkChild();
// The child has been waited for.
void ForgetChild(pid_t child);
