// Start of a program whose console is the host terminal. ConsoleStart makes this call; a
// program that touches a file before its console starts calls it first in main.
#pragma once

// Opens the controlling terminal (/dev/tty) and takes it over as the PC's screen and
// keyboard: alternate screen, raw input, restored on every way out. Without a controlling
// terminal it writes one line on the standard error and returns false; end the program
// then with a non-zero exit code.
bool HostConsoleAvailable();
