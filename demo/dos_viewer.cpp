// The demo release's viewer for DOS: shows the release's texts one page at a time and ends
// on a key, like the host viewer, over the platform layer alone. It finds the texts beside
// its own file.
#include "platform/console.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kTextRows = 21;  // rows 3..23 hold text
constexpr uint8_t kFirstTextRow = 3;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kLineWidth = kScreenColumns - 2;

// The folder of this program's file, ending in "\".
Text OwnDirectory() {
  Text path = OwnExecutablePath();
  while (path.length > 0 && path.At(path.length) != '\\') --path.length;
  return path;
}

void Fill(uint8_t row, uint8_t foreground, uint8_t background) {
  SetForeground(foreground);
  SetBackground(background);
  PlaceCursor(1, row);
  for (uint8_t c = 1; c <= kScreenColumns; ++c) {
    // Writing the last cell of the screen would scroll it.
    if (row == kScreenRows && c == kScreenColumns) break;
    WriteText(' ');
  }
}

void WriteAt(uint8_t column, uint8_t row, TextView text) {
  PlaceCursor(column, row);
  WriteText(text);
}

// Waits for a key; true when it was Esc.
bool TakeWholeKey() {
  uint8_t key = TakeKey();
  if (key == 0) TakeKey();
  return key == kEsc;
}

void DrawFrame(TextView title) {
  for (uint8_t row = 1; row <= kScreenRows; ++row) Fill(row, 7, 1);
  Fill(1, 0, 3);
  WriteAt(2, 1, Lit("SFX demo viewer - "));
  WriteText(title);
  Fill(kScreenRows, 0, 3);
  SetForeground(15);
  SetBackground(1);
}

void WriteFooter(bool more) {
  SetForeground(0);
  SetBackground(3);
  WriteAt(2, kScreenRows, Lit(more ? "any key: more   Esc: leave" : "any key: next   Esc: leave"));
}

// Shows one text page by page; false when the user pressed Esc. A missing text shows as such.
bool ShowText(TextView name) {
  Text file = OwnDirectory();
  Append(file, name);
  SetIoChecking(false);
  ByteStream in;
  OpenByteStream(in, file);
  SetIoChecking(true);
  if (TakeIoError() != 0) {
    DrawFrame(name);
    WriteAt(2, kFirstTextRow, Lit("("));
    WriteText(name);
    WriteText(Lit(" is missing)"));
    WriteFooter(false);
    return !TakeWholeKey();
  }

  // Lines end at 10; 13 is dropped and 26 ends the text, as DOS editors write it.
  bool ended = false;
  while (!ended) {
    DrawFrame(name);
    uint8_t row = 0;
    while (row < kTextRows && !ended) {
      FixedText<kLineWidth> line;
      Clear(line);
      for (;;) {
        uint8_t ch = ReadByte(in);
        if (ch == 26) {
          ended = true;
          break;
        }
        if (ch == 10) break;
        if (ch != 13) Append(line, ch);
      }
      if (ended && line.length == 0) break;
      WriteAt(2, static_cast<uint8_t>(kFirstTextRow + row), line);
      ++row;
    }
    WriteFooter(!ended);
    if (TakeWholeKey()) {
      CloseByteStream(in);
      return false;
    }
  }
  CloseByteStream(in);
  return true;
}

}  // namespace

int main() {
  ConsoleStart();
  SetCursorLines(0x20, 0);
  const char* const texts[] = {"FILE_ID.DIZ", "README.TXT", "HISTORY.DOC", "INFO\\NOTES.TXT"};
  for (const char* name : texts)
    if (!ShowText(Lit(name))) break;
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SetCursorLines(6, 7);
  return 0;
}
