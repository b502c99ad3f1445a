// DOS calls with error codes as the program reports them, and names as DOS reads them.
#include "platform/msdos/dos_call.h"

#include "platform/msdos/dos_program.h"
#include "platform/io_check.h"

bool DosCallSucceeded(Registers& r) {
  DeviceErrorSeen = 0;
  CallDos(r);
  if ((r.flags & kCarryFlag) == 0) return true;
  // The handler answered "fail", and DOS reports 83 ("fail on INT 24h"): the device's own
  // error number is the one that tells what went wrong.
  if (DeviceErrorSeen != 0) r.ax = static_cast<uint16_t>(kDeviceErrorBase + LastDeviceError);
  return false;
}

DosName DosNameOf(TextView name, uint8_t maxLength) {
  DosName result;
  uint8_t n = name.length < maxLength ? name.length : maxLength;
  for (uint8_t i = 0; i < n; ++i) result.chars[i] = static_cast<char>(name.chars[i]);
  result.chars[n] = 0;
  return result;
}

bool NameCall(uint16_t ax, uint16_t cx, TextView name, uint8_t maxLength, Registers& r) {
  DosName dosName = DosNameOf(name, maxLength);
  r = Registers{};
  r.ax = ax;
  r.cx = cx;
  r.dx = Near(dosName.chars);
  return DosCallSucceeded(r);
}

int32_t NameCallChecked(uint16_t ax, TextView name, uint8_t maxLength, CallSite at) {
  Registers r;
  // CX 0: a file created has no attributes.
  if (NameCall(ax, 0, name, maxLength, r)) return r.ax;
  IoFailed(r.ax, at);
  return -1;
}
