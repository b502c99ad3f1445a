// The palette fader: dims the VGA DAC to black and brings it back, one unit per component
// per display frame, so that full changes of the screen happen while it is dark.
#pragma once

#include <cstdint>

constexpr unsigned kDacEntries = 256;
constexpr unsigned kFadeSteps = 64;  // components are 6-bit, so 64 steps always finish
// A bound on each of WaitRetrace's two loops, so that an adapter without a colour status
// register (where bit 3 never changes) slows a fade down instead of hanging it. A frame
// lasts 14.3 ms, some 14 000 reads at a microsecond per port read: a real retrace always
// comes within the bound.
constexpr uint16_t kRetraceWaitReads = 65535;

// Reads all 256 DAC entries into SavedPalette.
void SavePalette();
// Fades entries 1..255 to black in 64 frames; entry 0 is never touched.
void FadeOut();
// Raises all 256 entries towards SavedPalette in 64 frames; never lowers a component.
void FadeIn();

// The fader's own steps and table, declared here for its tests.

// The palette of the last SavePalette: entry i at bytes 3i (red), 3i + 1, 3i + 2 (blue).
extern uint8_t SavedPalette[kDacEntries * 3];
// Returns as a vertical retrace begins (one already in progress is let to end first).
void WaitRetrace();
void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
