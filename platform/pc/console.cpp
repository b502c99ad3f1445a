// The console operations on the emulated PC: BIOS teletype output at a cursor in a
// current attribute, BIOS keyboard reads, the cursor shape and Ctrl-Break.
#include "platform/console.h"

#include "platform/pc/machine.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kBeep = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBlinkBit = 0x80;

TextScreen& Screen() {
  return ThePc.screen;
}

void ScrollUpOneRow() {
  TextScreen& s = Screen();
  constexpr unsigned kRowBytes = kScreenColumns * 2;
  for (unsigned i = kRowBytes; i < kTextBufferBytes; ++i) s.cells[i - kRowBytes] = s.cells[i];
  for (unsigned i = kTextBufferBytes - kRowBytes; i < kTextBufferBytes; i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = s.attribute;
  }
}

void LineFeed() {
  TextScreen& s = Screen();
  if (s.cursorRow < kScreenRows) {
    ++s.cursorRow;
  } else {
    ScrollUpOneRow();
  }
}

void PutCode(uint8_t ch) {
  TextScreen& s = Screen();
  switch (ch) {
    case kBeep:
      return;
    case kBackspace:
      if (s.cursorColumn > 1) --s.cursorColumn;
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kCarriageReturn:
      s.cursorColumn = 1;
      return;
    default:
      break;
  }
  uint8_t* cell = CellAt(s, s.cursorColumn, s.cursorRow);
  cell[0] = ch;
  cell[1] = s.attribute;
  if (s.cursorColumn < kScreenColumns) {
    ++s.cursorColumn;
  } else {
    s.cursorColumn = 1;
    LineFeed();
  }
}

// A noted Ctrl-Break ends the program the way DOS does: the keys typed so far are
// dropped, "^C" is echoed on a line of its own, and nothing is cleaned up.
void ActOnNotedBreak() {
  KeyboardBuffer& kb = ThePc.keyboard;
  if (!kb.breakNoted) return;
  FlushKeyboard(kb);
  kb.breakNoted = false;
  PutCode('^');
  PutCode('C');
  PutCode(kCarriageReturn);
  PutCode(kLineFeed);
  EndProgram(255);
}

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

// BIOS mode set to 80 x 25 colour text: cleared screen, default cursor, text palette.
void SetColourTextMode() {
  uint32_t generation = ThePc.dac.generation;
  ResetTextScreen(Screen());
  ResetVgaDac(ThePc.dac);
  ThePc.dac.generation = generation + 1;
}

}  // namespace

void ConsoleStart() {
  TextScreen& s = Screen();
  if (!IsTextMode(s.videoMode)) SetColourTextMode();
  s.attribute = CellAt(s, s.cursorColumn, s.cursorRow)[1] & ~kBlinkBit;
}

void SetForeground(uint8_t c) {
  uint8_t f = c < 16 ? c : static_cast<uint8_t>((c & 0x0F) | kBlinkBit);
  Screen().attribute = static_cast<uint8_t>((Screen().attribute & 0x70) | f);
}

void SetBackground(uint8_t c) {
  Screen().attribute = static_cast<uint8_t>((Screen().attribute & 0x8F) | ((c & 7) << 4));
}

void PlaceCursor(uint8_t column, uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  Screen().cursorColumn = column;
  Screen().cursorRow = row;
}

uint8_t CursorColumn() {
  return Screen().cursorColumn;
}
uint8_t CursorRow() {
  return Screen().cursorRow;
}

void WriteText(TextView text) {
  ActOnNotedBreak();
  for (uint8_t i = 0; i < text.length; ++i) PutCode(text.chars[i]);
  BackendScreenWritten();
}

void WriteText(uint8_t ch) {
  ActOnNotedBreak();
  PutCode(ch);
  BackendScreenWritten();
}

void WriteLineBreak() {
  ActOnNotedBreak();
  PutCode(kCarriageReturn);
  PutCode(kLineFeed);
  BackendScreenWritten();
}

void ClearScreen() {
  TextScreen& s = Screen();
  for (unsigned i = 0; i < kTextBufferBytes; i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = s.attribute;
  }
  s.cursorColumn = 1;
  s.cursorRow = 1;
  BackendScreenWritten();
}

// A noted break counts as ready so that a polling loop reaches the TakeKey that acts on it.
bool KeyReady() {
  BackendPoll();
  return KeyWaiting(ThePc.keyboard) || ThePc.keyboard.breakNoted;
}

uint8_t TakeKey() {
  BackendPoll();
  ActOnNotedBreak();
  if (!KeyWaiting(ThePc.keyboard)) {
    BackendWaitForKey();
    ActOnNotedBreak();
  }
  return PopKeyCode(ThePc.keyboard);
}

void SetCursorLines(uint8_t start, uint8_t end) {
  Screen().cursorStart = start;
  Screen().cursorEnd = end;
}

uint8_t* TextBuffer() {
  return Screen().cells;
}
