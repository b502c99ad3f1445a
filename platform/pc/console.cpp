// The console operations on the emulated PC: BIOS teletype output at a cursor in a
// current attribute, BIOS keyboard reads, the cursor shape and Ctrl-Break.
#include "platform/console.h"

#include "platform/console/teletype.h"
#include "platform/pc/machine.h"
#include "platform/process.h"

namespace {

TextScreen& Screen() {
  return ThePc.screen;
}

void PutCode(uint8_t ch) {
  TeletypeWrite(Screen().cursorColumn, Screen().cursorRow, ch);
}

// A noted Ctrl-Break ends the program the way DOS does: the keys typed so far are
// dropped, "^C" is echoed on a line of its own, and nothing is cleaned up.
void ActOnNotedBreak() {
  KeyboardBuffer& kb = ThePc.keyboard;
  if (!kb.breakNoted) return;
  FlushKeyboard(kb);
  kb.breakNoted = false;
  TeletypeEchoBreak(Screen().cursorColumn, Screen().cursorRow);
  EndProgram(255);
}

// BIOS mode set to 80 x 25 colour text: cleared screen, default cursor, text palette.
void SetColourTextMode() {
  uint32_t generation = ThePc.dac.generation;
  ResetTextScreen(Screen());
  ResetVgaDac(ThePc.dac);
  ThePc.dac.generation = generation + 1;
}

}  // namespace

void StoreGlyph(uint8_t column, uint8_t row, uint8_t ch) {
  uint8_t* cell = CellAt(Screen(), column, row);
  cell[0] = ch;
  cell[1] = Screen().attribute;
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

void ConsoleStart() {
  BackendConsoleStart();
  TextScreen& s = Screen();
  if (!IsTextMode(s.videoMode)) SetColourTextMode();
  s.attribute = StartAttribute(CellAt(s, s.cursorColumn, s.cursorRow)[1]);
}

void SetForeground(uint8_t c) {
  Screen().attribute = WithForeground(Screen().attribute, c);
}

void SetBackground(uint8_t c) {
  Screen().attribute = WithBackground(Screen().attribute, c);
}

void PlaceCursor(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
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
  TeletypeLineBreak(Screen().cursorColumn, Screen().cursorRow);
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
  return KeyOrBreakWaiting(ThePc.keyboard);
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
