// Ending the process with an exit code, after the backend has handed back the terminal.
#include <unistd.h>

#include <cstdio>

#include "platform/pc/machine.h"
#include "platform/process.h"

void EndProgram(uint8_t code) {
  BackendBeforeExit();
  std::fflush(stdout);
  _exit(code);
}
