// Signals of the host terminal backend: SIGINT and SIGQUIT (Ctrl-\) note a Ctrl-Break,
// SIGWINCH notes a resize, SIGTSTP restores the terminal and stops, SIGTERM, SIGHUP (after
// erasing the run's scratch files) and crashes restore the terminal and end; SIGXFSZ is
// ignored, so a write past the file-size limit fails instead.
#pragma once

// Installs the handlers and the wake-up pipe. Safe to call more than once.
void InstallHostSignals();
// Readable whenever a handler has noted something; wait on it beside the terminal.
int SignalWakeFd();
// Empties the wake-up pipe.
void DrainSignalWakeFd();
// True once after a stop gave the terminal back: it is to be taken over again.
bool TakeReclaimNoted();
// True once after each change of the terminal's size.
bool TakeResizeNoted();
// While a child program runs, the break keys belong to it: they note nothing here.
void SetBreakKeysIgnored(bool ignored);
