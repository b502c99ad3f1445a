// The emulated VGA DAC's index/data port protocol over its state (platform/pc/display.h).
#pragma once

#include <cstdint>

#include "platform/pc/display.h"

void DacSetReadIndex(VgaDac& dac, uint8_t index);   // port 3C7h
void DacSetWriteIndex(VgaDac& dac, uint8_t index);  // port 3C8h
uint8_t DacReadData(VgaDac& dac);                   // port 3C9h read
void DacWriteData(VgaDac& dac, uint8_t value);      // port 3C9h write (low 6 bits)
