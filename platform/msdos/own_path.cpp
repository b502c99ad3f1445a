// The running program's own path: DOS 3 and later put it behind the environment strings,
// after a word that counts the strings that follow (1).
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"
#include "platform/process.h"

namespace {
constexpr uint16_t kEnvironmentSegmentField = 0x2C;  // in the PSP
constexpr uint16_t kLargestEnvironment = 0x8000;
}  // namespace

Text OwnExecutablePath() {
  Text path;
  Clear(path);
  uint16_t environment = FarWord(ProgramSegmentPrefix, kEnvironmentSegmentField);
  if (environment == 0) return path;
  // Every "NAME=value" string ends with a NUL; an empty string ends the list.
  uint16_t at = 0;
  while (at < kLargestEnvironment && FarByte(environment, at) != 0) {
    while (at < kLargestEnvironment && FarByte(environment, at) != 0) ++at;
    ++at;
  }
  if (at >= kLargestEnvironment || FarWord(environment, static_cast<uint16_t>(at + 1)) == 0)
    return path;
  for (at = static_cast<uint16_t>(at + 3); at < kLargestEnvironment; ++at) {
    uint8_t ch = FarByte(environment, at);
    if (ch == 0) break;
    Append(path, ch);
  }
  return path;
}
