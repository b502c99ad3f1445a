// The palette fader over the VGA DAC and input status ports. The DAC is read back at every
// step, so a fade always continues from what the hardware holds.
#include "screen/palette_fader.h"

#include "platform/vga_ports.h"

namespace {

// The palette of the last SavePalette: entry i at bytes 3i (red), 3i + 1, 3i + 2 (blue).
uint8_t SavedPalette[kDacEntries * 3];

bool InRetrace() {
  return (PortIn(kInputStatusPort) & kVerticalRetraceBit) != 0;
}

uint8_t Lowered(uint8_t component) {
  return component != 0 ? component - 1 : 0;
}

uint8_t Raised(uint8_t component, uint8_t saved) {
  return component < saved ? component + 1 : component;
}

// Returns as a vertical retrace begins (one already in progress is let to end first).
void WaitRetrace() {
  uint16_t reads = kRetraceWaitReads;
  while (InRetrace() && --reads != 0) {
  }
  reads = kRetraceWaitReads;
  while (!InRetrace() && --reads != 0) {
  }
}

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  PortOut(kDacReadIndexPort, index);
  red = PortIn(kDacDataPort);
  green = PortIn(kDacDataPort);
  blue = PortIn(kDacDataPort);
}

void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(kDacWriteIndexPort, index);
  PortOut(kDacDataPort, red);
  PortOut(kDacDataPort, green);
  PortOut(kDacDataPort, blue);
}

}  // namespace

void SavePalette() {
  for (unsigned i = 0; i < kDacEntries; ++i) {
    uint8_t* saved = &SavedPalette[i * 3];
    ReadDacEntry(static_cast<uint8_t>(i), saved[0], saved[1], saved[2]);
  }
}

void FadeOut() {
  for (unsigned step = 1; step <= kFadeSteps; ++step) {
    WaitRetrace();
    // Entry 0 keeps its colour: the dark screen shows it (black in the standard palette).
    for (unsigned i = 1; i < kDacEntries; ++i) {
      uint8_t red, green, blue;
      ReadDacEntry(static_cast<uint8_t>(i), red, green, blue);
      WriteDacEntry(static_cast<uint8_t>(i), Lowered(red), Lowered(green), Lowered(blue));
    }
  }
}

void FadeIn() {
  for (unsigned step = 1; step <= kFadeSteps; ++step) {
    WaitRetrace();
    for (unsigned i = 0; i < kDacEntries; ++i) {
      const uint8_t* saved = &SavedPalette[i * 3];
      uint8_t red, green, blue;
      ReadDacEntry(static_cast<uint8_t>(i), red, green, blue);
      WriteDacEntry(static_cast<uint8_t>(i), Raised(red, saved[0]), Raised(green, saved[1]),
                    Raised(blue, saved[2]));
    }
  }
}
