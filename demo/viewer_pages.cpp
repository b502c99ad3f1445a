// The demo viewer's pages over the platform's console: a frame in blue with cyan title and
// footer bars, up to 21 lines a page.
#include "demo/viewer_pages.h"

#include "platform/console.h"

const char* const kViewerTexts[kViewerTextCount] = {"FILE_ID.DIZ", "README.TXT", "HISTORY.DOC",
                                                    "INFO\\NOTES.TXT"};

namespace {

constexpr uint8_t kTextRows = 21;  // rows 3..23 hold text
constexpr uint8_t kFirstTextRow = 3;
constexpr uint8_t kEsc = 27;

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

// The one line of a missing text's page.
struct MissingText {
  TextView name;
  bool told;
};

bool NextMissingLine(void* context, PageLine& line) {
  MissingText& missing = *static_cast<MissingText*>(context);
  if (missing.told) return false;
  missing.told = true;
  Assign(line, Lit("("));
  Append(line, missing.name);
  Append(line, Lit(" is missing)"));
  return true;
}

}  // namespace

void StartViewer() {
  ConsoleStart();
  SetCursorLines(0x20, 0);
}

// A line is read ahead, so the footer tells whether another page follows.
bool ShowPages(TextView title, LineSource lines) {
  PageLine line;
  bool more = lines.next(lines.context, line);
  do {
    DrawFrame(title);
    for (uint8_t row = 0; row < kTextRows && more; ++row) {
      WriteAt(2, static_cast<uint8_t>(kFirstTextRow + row), line);
      more = lines.next(lines.context, line);
    }
    WriteFooter(more);
    if (TakeWholeKey()) return false;
  } while (more);
  return true;
}

bool ShowMissing(TextView name) {
  MissingText missing{name, false};
  return ShowPages(name, LineSource{NextMissingLine, &missing});
}

void LeaveViewer() {
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  SetCursorLines(6, 7);
}
