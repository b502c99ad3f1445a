// PadTrunc, IntToText and SetColors.
#include "screen/display_text.h"

#include "platform/console.h"

// Builds short texts in local buffers returned by value, and sets both console colours in one
// call.
Text PadTrunc(TextView text, uint8_t fill, uint8_t n) {
  Text result;
  Assign(result, text);
  while (result.length < n) Append(result, fill);
  if (result.length > n) result.length = n;
  return result;
}

NumberText IntToText(int32_t value) {
  // The magnitude in unsigned arithmetic, so that -2147483648 has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Ten digits hold the largest magnitude, 2147483648. They are stored lowest first (120 as 0, 2,
  // 1), so they are appended from the back.
  uint8_t digits[10];
  uint8_t count = 0;
  // Runs at least once, so 0 gives "0".
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  NumberText text;
  Clear(text);
  if (value < 0) Append(text, '-');
  while (count > 0) Append(text, digits[--count]);
  return text;
}

void SetColors(uint8_t foreground, uint8_t background) {
  SetForeground(foreground);
  SetBackground(background);
}
