// The status markers: DrawStatusMarker draws one of them in a state the program shows. Their
// places, colours and attributes are the screen layout's.
#pragma once

#include <cstdint>

#include "screen/screen_layout.h"

// Draws the marker at its place in the foreground given, on the markers' background. Leaves
// the cursor one cell to its right and the marker's colours current.
void DrawStatusMarker(ScreenPlace marker, uint8_t foreground);
