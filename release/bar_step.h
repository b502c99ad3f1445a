// The progress bar's cells per entry, derived from the release's BarStep.
#pragma once

#include <cstdint>

// BarStep written with ten decimals (the last one rounded), cut at the point and read as a
// signed integer: 4.0 and 3.99999999999 give 4, 4.9 gives 4, 0.5 and -0.5 give 0. Saturates
// to the 16-bit range; NaN and infinities give 0. Uses integer arithmetic only, so it needs
// neither an FPU nor a runtime's 64-bit division.
int16_t BarStepCells(double barStep);
