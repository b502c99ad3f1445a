// The emulated VGA DAC: 256 entries of 6-bit red, green, blue behind the index/data port
// protocol, and the attribute controller's mapping from text colour to DAC entry.
#pragma once

#include <cstdint>

struct VgaDac {
  uint8_t rgb[256][3];  // 0..63 each
  uint8_t readIndex;    // entry the next data read returns
  uint8_t readPhase;    // 0 red, 1 green, 2 blue
  uint8_t writeIndex;
  uint8_t writePhase;
  uint8_t pending[3];   // components written so far to writeIndex
  uint32_t generation;  // counts completed entry writes, so a presenter sees a change
};

// The palette a VGA has in 80 x 25 colour text mode after power-on.
void ResetVgaDac(VgaDac& dac);
void DacSetReadIndex(VgaDac& dac, uint8_t index);   // port 3C7h
void DacSetWriteIndex(VgaDac& dac, uint8_t index);  // port 3C8h
uint8_t DacReadData(VgaDac& dac);                   // port 3C9h read
void DacWriteData(VgaDac& dac, uint8_t value);      // port 3C9h write (low 6 bits)

// A 6-bit DAC component as an 8-bit colour value: round(v * 255 / 63).
constexpr uint8_t DacToEightBits(uint8_t v) {
  return static_cast<uint8_t>((v * 85 + 10) / 21);
}

// Text colour 0..15 through the attribute controller's power-on palette registers:
// 0-5 stay, 6 is entry 20, 7 stays, 8-15 are entries 56-63.
uint8_t DacEntryOfTextColour(uint8_t colour);
