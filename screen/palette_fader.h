// The palette fader: dims the VGA DAC to black and brings it back, one unit per component
// per display frame, so that full changes of the screen happen while it is dark.
#pragma once

#include <cstdint>

constexpr unsigned kDacEntries = 256;
constexpr unsigned kFadeSteps = 64;  // components are 6-bit, so 64 steps always finish
// A bound on each of the retrace wait's two loops, so that an adapter without a colour status
// register (where bit 3 never changes) slows a fade down instead of hanging it. A frame
// lasts 14.3 ms, some 14 000 reads at a microsecond per port read: a real retrace always
// comes within the bound.
constexpr uint16_t kRetraceWaitReads = 65535;

// Keeps all 256 DAC entries, at once, as the palette FadeIn brings back.
void SavePalette();
// Each fade step begins as a vertical retrace does (one already in progress is let to end
// first), and reads the DAC back before changing it.
// Fades entries 1..255 to black in 64 frames; entry 0 is never touched.
void FadeOut();
// Raises all 256 entries towards the kept palette in 64 frames; never lowers a component.
void FadeIn();
