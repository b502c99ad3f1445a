// A DOS call that can fail: raised with the critical-error note cleared, its error code
// taken from AX on carry, and a device error answered with "fail" made 150 + its number.
#pragma once

#include <cstdint>

#include "platform/dos/interrupts.h"
#include "platform/text.h"

// True on success; on failure r.ax holds the code the program reports.
bool DosCallSucceeded(Registers& r);

// A name as DOS takes it: at most maxLength characters, then a NUL.
struct DosName {
  char chars[129];
};
DosName DosNameOf(TextView name, uint8_t maxLength);
