// Interim EndProgram for the test backend, until the DOS services provide the real one:
// the backend's last words, then the process ends with the code.
#include <unistd.h>

#include <cstdio>

#include "platform/pc/machine.h"
#include "platform/process.h"

void EndProgram(uint8_t code) {
  BackendBeforeExit();
  std::fflush(nullptr);
  _exit(code);
}
