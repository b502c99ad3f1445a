// A DOS call that can fail: raised with the critical-error note cleared, its error code
// taken from AX on carry, and a device error answered with "fail" made 150 + its number.
#pragma once

#include <cstdint>

#include "platform/msdos/interrupts.h"
#include "platform/io_check.h"
#include "platform/text.h"

// True on success; on failure r.ax holds the code the program reports.
bool DosCallSucceeded(Registers& r);

// A name as DOS takes it: at most maxLength characters, then a NUL.
struct DosName {
  char chars[129];
};
DosName DosNameOf(TextView name, uint8_t maxLength);

// Function ax with CX = cx on a name in DS:DX; r holds what DOS returned. True on success.
bool NameCall(uint16_t ax, uint16_t cx, TextView name, uint8_t maxLength, Registers& r);

// A checked call of function ax on a name in DS:DX (open, create, erase, make or change a
// directory): what it returns in AX, or -1 after IoFailed.
int32_t NameCallChecked(uint16_t ax, TextView name, uint8_t maxLength, CallSite at);
