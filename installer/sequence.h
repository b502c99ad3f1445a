// The installer's phases after startup: presentation, destination prompt, release
// information, unpacking and the finish that starts the release's viewer.
#pragma once

// Runs every phase in order and ends the program (exit code 0 unless a file operation fails).
[[noreturn]] void RunInstallerSequence();
