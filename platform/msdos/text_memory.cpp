// TextBuffer on DOS: the screen's cells copied into the program's segment and lent out;
// SettleTextBuffer copies them back. The console and the ports settle before they act.
#include "platform/msdos/text_memory.h"

#include "platform/console.h"
#include "platform/msdos/far_memory.h"

namespace {
uint8_t lentCells[kTextBufferBytes];
bool lent;
}  // namespace

uint8_t* TextBuffer() {
  SettleTextBuffer();
  CopyFromFar(lentCells, kTextSegment, 0, kTextBufferBytes);
  lent = true;
  return lentCells;
}

void SettleTextBuffer() {
  if (!lent) return;
  lent = false;
  CopyToFar(kTextSegment, 0, lentCells, kTextBufferBytes);
}
