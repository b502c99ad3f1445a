// Power-on state of the emulated colour text adapter.
#include "platform/pc/display.h"

void ResetTextScreen(TextScreen& screen) {
  for (unsigned i = 0; i < kTextBufferBytes; i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = 0x07;
  }
  screen.cursorColumn = 1;
  screen.cursorRow = 1;
  screen.attribute = 0x07;
  // Scan lines 6-7 as the BIOS records them for mode 3: the underline cursor.
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  screen.videoMode = 3;
}
