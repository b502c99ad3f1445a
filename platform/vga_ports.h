// The VGA registers the installer touches directly: the DAC and the input status port.
#pragma once

#include <cstdint>

constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;  // bit 3 of the input status port

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
