// Interim EndProgram for the test backend, until the DOS services provide the real one
// (weak, so that one wins as soon as it is linked): the backend's last words, then the end.
#include <unistd.h>

#include <cstdio>

#include "platform/pc/machine.h"
#include "platform/process.h"

__attribute__((weak)) void EndProgram(uint8_t code) {
  BackendBeforeExit();
  std::fflush(nullptr);
  _exit(code);
}
