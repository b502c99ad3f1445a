// DrawStatusMarker: one marker cell written through the console.
#include "screen/status_marker.h"

#include "platform/console.h"

void DrawStatusMarker(ScreenPlace marker, uint8_t foreground) {
  PlaceCursor(marker.column, marker.row);
  SetForeground(foreground);
  SetBackground(kMarkerBackground);
  WriteText(kStatusMarkerCharacter);
}
