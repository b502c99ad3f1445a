// Small helpers of the progress display: texts made to a width, numbers as text, and both
// console colours at once.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "screen/screen_layout.h"

// Long enough for "-2147483648".
using NumberText = FixedText<11>;

// text filled up with fill to n characters, or cut to its first n.
Text PadTrunc(TextView text, uint8_t fill, uint8_t n);
// The decimal digits of value, a minus sign in front when negative; no spaces or zeros
// in front.
NumberText IntToText(int32_t value);
// SetForeground (foreground), then SetBackground (background).
void SetColors(uint8_t foreground, uint8_t background);
inline void SetColors(Colours colours) {
  SetColors(colours.foreground, colours.background);
}
