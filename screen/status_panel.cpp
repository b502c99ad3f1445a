// DrawLed: one marker cell written through the console.
#include "screen/status_panel.h"

#include "platform/console.h"

void DrawLed(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background) {
  PlaceCursor(column, row);
  SetForeground(foreground);
  SetBackground(background);
  WriteText(kLedCharacter);
}
