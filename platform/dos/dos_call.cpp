// DOS calls with error codes as the program reports them, and names as DOS reads them.
#include "platform/dos/dos_call.h"

#include "platform/dos/dos_program.h"
#include "platform/io_check.h"

namespace {
// What a call returns when the critical-error handler answered "fail".
constexpr uint16_t kFailedOnCriticalError = 83;
}  // namespace

bool DosCallSucceeded(Registers& r) {
  DeviceErrorSeen = 0;
  CallDos(r);
  if ((r.flags & kCarryFlag) == 0) return true;
  if (DeviceErrorSeen != 0 || r.ax == kFailedOnCriticalError)
    r.ax = static_cast<uint16_t>(kDeviceErrorBase + LastDeviceError);
  return false;
}

DosName DosNameOf(TextView name, uint8_t maxLength) {
  DosName result;
  uint8_t n = name.length < maxLength ? name.length : maxLength;
  for (uint8_t i = 0; i < n; ++i) result.chars[i] = static_cast<char>(name.chars[i]);
  result.chars[n] = 0;
  return result;
}
