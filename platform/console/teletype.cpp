// The BIOS teletype's rules and the attribute arithmetic, over the cell store and the scroll
// that each console supplies.
#include "platform/console/teletype.h"

#include "platform/console.h"

namespace {

constexpr uint8_t kBeep = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBlinkBit = 0x80;

}  // namespace

// The cursor is the caller's and is changed in place without a range check, so column and row must
// already be on the screen.
void TeletypeWrite(uint8_t& column, uint8_t& row, uint8_t ch) {
  switch (ch) {
    case kBeep:
      return;
    case kBackspace:
      // Only the cursor moves; the cell stepped onto keeps its character.
      if (column > 1) --column;
      return;
    case kCarriageReturn:
      column = 1;
      return;
    case kLineFeed:
      break;
    default:
      StoreGlyph(column, row, ch);
      if (column < kScreenColumns) {
        ++column;
        return;
      }
      column = 1;  // a glyph in the last column wraps to the next line
      break;
  }
  // Line feeds and wrapped glyphs both end here; on row 25 the row number stays and the contents
  // move up instead.
  if (row < kScreenRows)
    ++row;
  else
    ScrollUpOneRow();
}

void TeletypeLineBreak(uint8_t& column, uint8_t& row) {
  TeletypeWrite(column, row, kCarriageReturn);
  TeletypeWrite(column, row, kLineFeed);
}

void TeletypeEchoBreak(uint8_t& column, uint8_t& row) {
  TeletypeWrite(column, row, '^');
  TeletypeWrite(column, row, 'C');
  TeletypeLineBreak(column, row);
}

uint8_t WithForeground(uint8_t attribute, uint8_t c) {
  // Mask 70h keeps only the background, so a colour below 16 also drops an earlier blink. With
  // attribute 17h, c = 20 gives 84h here and 94h as the result.
  uint8_t f = c < 16 ? c : static_cast<uint8_t>((c & 0x0F) | kBlinkBit);
  return static_cast<uint8_t>((attribute & 0x70) | f);
}

uint8_t WithBackground(uint8_t attribute, uint8_t c) {
  // Mask 8Fh keeps blink and foreground: 94h with c = 12 uses 4 and becomes C4h.
  return static_cast<uint8_t>((attribute & 0x8F) | ((c & 7) << 4));
}

uint8_t StartAttribute(uint8_t underCursor) {
  return static_cast<uint8_t>(underCursor & ~kBlinkBit);
}

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

bool OnScreen(uint8_t column, uint8_t row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}
