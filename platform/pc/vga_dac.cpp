// The emulated VGA DAC: the index/data port protocol and the power-on palette.
#include "platform/pc/vga_dac.h"

namespace {

// Entries 0-63 as the BIOS loads them for the 16-colour text modes: the EGA's 64 colours,
// where bits 2, 1, 0 add two thirds of red, green, blue and bits 5, 4, 3 one third.
void LoadEgaColours(VgaDac& dac) {
  for (unsigned i = 0; i < 64; ++i) {
    for (unsigned c = 0; c < 3; ++c) {
      unsigned bit = 2 - c;  // red is bit 2 (and 5), blue bit 0 (and 3)
      unsigned v = ((i >> bit) & 1) * 42 + ((i >> (bit + 3)) & 1) * 21;
      dac.rgb[i][c] = static_cast<uint8_t>(v);
    }
  }
}

// Entries 64-255 as the VGA's default 256-colour palette has them there: its nine 24-step
// hue wheels (three intensities times three saturations) start at entry 32, and its last
// eight entries are black. (Its entries below 64 are replaced by the text colours.)
// Per wheel: the five component levels from the least to the most of a primary.
constexpr uint8_t kWheelLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// Level indexes (red, green, blue) of step k of a wheel: from blue through magenta, red,
// yellow, green and cyan back towards blue, one component moving at a time.
void WheelStep(unsigned k, unsigned out[3]) {
  if (k <= 4) {
    out[0] = k, out[1] = 0, out[2] = 4;
  } else if (k <= 8) {
    out[0] = 4, out[1] = 0, out[2] = 8 - k;
  } else if (k <= 12) {
    out[0] = 4, out[1] = k - 8, out[2] = 0;
  } else if (k <= 16) {
    out[0] = 16 - k, out[1] = 4, out[2] = 0;
  } else if (k <= 20) {
    out[0] = 0, out[1] = 4, out[2] = k - 16;
  } else {
    out[0] = 0, out[1] = 24 - k, out[2] = 4;
  }
}

void LoadHueWheelsFrom64(VgaDac& dac) {
  for (unsigned i = 64; i < 256; ++i) {
    for (unsigned c = 0; c < 3; ++c) dac.rgb[i][c] = 0;
    if (i >= 248) continue;
    unsigned wheel = (i - 32) / 24;
    unsigned step[3];
    WheelStep((i - 32) % 24, step);
    for (unsigned c = 0; c < 3; ++c) dac.rgb[i][c] = kWheelLevels[wheel][step[c]];
  }
}

}  // namespace

void ResetVgaDac(VgaDac& dac) {
  LoadEgaColours(dac);
  LoadHueWheelsFrom64(dac);
  dac.readIndex = 0;
  dac.readPhase = 0;
  dac.writeIndex = 0;
  dac.writePhase = 0;
  for (unsigned c = 0; c < 3; ++c) dac.pending[c] = 0;
  dac.generation = 0;
}

void DacSetReadIndex(VgaDac& dac, uint8_t index) {
  dac.readIndex = index;
  dac.readPhase = 0;
}

void DacSetWriteIndex(VgaDac& dac, uint8_t index) {
  dac.writeIndex = index;
  dac.writePhase = 0;
}

// After blue the index moves on to the next entry, as on a real DAC, so a run of reads or
// writes walks the table.
uint8_t DacReadData(VgaDac& dac) {
  uint8_t v = dac.rgb[dac.readIndex][dac.readPhase];
  if (++dac.readPhase == 3) {
    dac.readPhase = 0;
    ++dac.readIndex;
  }
  return v;
}

// The DAC takes an entry's three components together once blue arrives.
void DacWriteData(VgaDac& dac, uint8_t value) {
  dac.pending[dac.writePhase] = value & 0x3F;
  if (++dac.writePhase == 3) {
    for (unsigned c = 0; c < 3; ++c) dac.rgb[dac.writeIndex][c] = dac.pending[c];
    dac.writePhase = 0;
    ++dac.writeIndex;
    ++dac.generation;
  }
}

uint8_t DacEntryOfTextColour(uint8_t colour) {
  colour &= 0x0F;
  if (colour == 6) return 20;
  if (colour >= 8) return static_cast<uint8_t>(56 + (colour - 8));
  return colour;
}
