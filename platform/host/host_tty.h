// The controlling terminal (/dev/tty), never the standard output: opened once, taken over
// (raw input, alternate screen) and restored, also from a signal handler.
#pragma once

#include <string>

struct TerminalSize {
  int columns;
  int rows;
};

// Opens /dev/tty; false with a reason when the process has no controlling terminal.
bool OpenTty(std::string& reason);
int TtyFd();
// Saves the terminal's modes, then switches to raw input and the alternate screen.
void TakeOverTty();
// Puts back modes, colours, cursor and the main screen. Async-signal-safe; does nothing
// while the terminal is not taken over.
void ReleaseTty();
bool TtyTakenOver();
// The terminal's size; 80 x 25 when it does not say.
TerminalSize QueryTtySize();
// Writes all of bytes (retrying short writes); a lost terminal is ignored here.
void WriteTty(const std::string& bytes);
