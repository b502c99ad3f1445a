// The console on a real PC: the teletype's glyphs stored straight into the text memory in
// the current attribute, scrolling, mode and cursor through INT 10h, keys through INT 16h.
// The BIOS cursor follows the console's after every call that moves it.
#include "platform/console.h"

#include "platform/console/teletype.h"
#include "platform/msdos/cursor_shape.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"
#include "platform/msdos/interrupts.h"
#include "platform/msdos/text_memory.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kColourTextMode = 3;

struct ConsoleState {
  uint8_t column;  // 1..80
  uint8_t row;     // 1..25
  uint8_t attribute;
  bool scanOwed;  // a 0 was read; the next read returns owedScan
  uint8_t owedScan;
  bool started;
  uint16_t startCursorLines;  // start line << 8 | end line, as INT 10h takes them
  uint16_t cursorLines;
};
ConsoleState console = {1, 1, 0x07, false, 0, false, 0, 0};

void VideoCall(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Registers r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  CallVideoBios(r);
}

void ShowCursorPosition() {
  VideoCall(0x0200, 0, 0,
            Word(static_cast<uint8_t>(console.row - 1), static_cast<uint8_t>(console.column - 1)));
}

// The whole screen, rows 1..25 by columns 1..80, as INT 10h windows take it.
constexpr uint16_t kScreenTopLeft = 0x0000;
constexpr uint16_t kScreenBottomRight = Word(kScreenRows - 1, kScreenColumns - 1);

void PutCode(uint8_t ch) {
  TeletypeWrite(console.column, console.row, ch);
}

bool BiosKeyWaiting() {
  Registers r{};
  r.ax = 0x0100;
  CallKeyboardBios(r);
  return (r.flags & kZeroFlag) == 0;
}

uint16_t BiosTakeKey() {
  Registers r{};
  r.ax = 0x0000;
  CallKeyboardBios(r);
  return r.ax;
}

// A noted Ctrl-Break ends the program the way DOS does: the keys typed so far are
// dropped, "^C" is echoed on a line of its own, and nothing is cleaned up.
void ActOnNotedBreak() {
  if (BreakNoted == 0) return;
  while (BiosKeyWaiting()) BiosTakeKey();
  console.scanOwed = false;
  BreakNoted = 0;
  TeletypeEchoBreak(console.column, console.row);
  ShowCursorPosition();
  EndProgram(255);
}

}  // namespace

void StoreGlyph(uint8_t column, uint8_t row, uint8_t ch) {
  FarStoreWord(kTextSegment, static_cast<uint16_t>(CellOffset(column, row)),
               Word(console.attribute, ch));
}

void ScrollUpOneRow() {
  VideoCall(0x0601, Word(console.attribute, 0), kScreenTopLeft, kScreenBottomRight);
}

void ConsoleStart() {
  SettleTextBuffer();
  Registers mode{};
  mode.ax = 0x0F00;
  CallVideoBios(mode);
  // Bit 7 only says the last mode set kept the screen; it is no part of the mode.
  if (!IsTextMode(Low(mode.ax) & 0x7F)) VideoCall(kColourTextMode, 0, 0, 0);
  Registers cursor{};
  cursor.ax = 0x0300;
  CallVideoBios(cursor);
  uint8_t row = static_cast<uint8_t>(High(cursor.dx) + 1);
  uint8_t column = static_cast<uint8_t>(Low(cursor.dx) + 1);
  console.startCursorLines = cursor.cx;
  console.cursorLines = cursor.cx;
  console.started = true;
  console.row = row <= kScreenRows ? row : kScreenRows;
  console.column = column <= kScreenColumns ? column : kScreenColumns;
  uint8_t under =
      FarByte(kTextSegment, static_cast<uint16_t>(CellOffset(console.column, console.row) + 1));
  console.attribute = StartAttribute(under);
}

void SetForeground(uint8_t c) {
  console.attribute = WithForeground(console.attribute, c);
}

void SetBackground(uint8_t c) {
  console.attribute = WithBackground(console.attribute, c);
}

void PlaceCursor(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
  console.column = column;
  console.row = row;
  ShowCursorPosition();
}

uint8_t CursorColumn() {
  return console.column;
}

uint8_t CursorRow() {
  return console.row;
}

void WriteText(TextView text) {
  SettleTextBuffer();
  ActOnNotedBreak();
  for (uint8_t i = 0; i < text.length; ++i) PutCode(text.chars[i]);
  ShowCursorPosition();
}

void WriteText(uint8_t ch) {
  SettleTextBuffer();
  ActOnNotedBreak();
  PutCode(ch);
  ShowCursorPosition();
}

void WriteLineBreak() {
  SettleTextBuffer();
  ActOnNotedBreak();
  TeletypeLineBreak(console.column, console.row);
  ShowCursorPosition();
}

void ClearScreen() {
  SettleTextBuffer();
  VideoCall(0x0600, Word(console.attribute, 0), kScreenTopLeft, kScreenBottomRight);
  console.column = 1;
  console.row = 1;
  ShowCursorPosition();
}

// A noted break counts as ready so that a polling loop reaches the TakeKey that acts on it.
bool KeyReady() {
  SettleTextBuffer();
  return console.scanOwed || BreakNoted != 0 || BiosKeyWaiting();
}

uint8_t TakeKey() {
  SettleTextBuffer();
  ActOnNotedBreak();
  if (console.scanOwed) {
    console.scanOwed = false;
    return console.owedScan;
  }
  uint16_t key = BiosTakeKey();
  // Ctrl-Break leaves a 0 key behind as it interrupts the wait.
  ActOnNotedBreak();
  uint8_t ascii = Low(key);
  if (ascii == 0) {
    console.scanOwed = true;
    console.owedScan = High(key);
  }
  return ascii;
}

void SetCursorLines(uint8_t start, uint8_t end) {
  SettleTextBuffer();
  console.cursorLines = Word(start, end);
  VideoCall(0x0100, 0, console.cursorLines, 0);
}

void ShowStartCursorShape() {
  if (console.started) VideoCall(0x0100, 0, console.startCursorLines, 0);
}

void ShowProgramCursorShape() {
  if (console.started) VideoCall(0x0100, 0, console.cursorLines, 0);
}
