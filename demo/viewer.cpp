// The demo release's viewer: shows the release's texts on the emulated PC screen, one page
// at a time, and ends on a key. It finds the texts beside its own file.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host/host_console.h"
#include "platform/key_codes.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kTextRows = 21;  // rows 3..23 hold text

std::string OwnDirectory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != 0x1A) {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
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

void WriteString(uint8_t column, uint8_t row, const std::string& s) {
  PlaceCursor(column, row);
  for (size_t i = 0; i < s.size() && column + i <= kScreenColumns; ++i)
    WriteText(static_cast<uint8_t>(s[i]));
}

// Waits for a key; true when it was Esc.
bool TakeWholeKey() {
  uint8_t key = TakeKey();
  if (key == 0) TakeKey();
  return key == kKeyEsc;
}

// Shows one text page by page; false when the user pressed Esc.
bool ShowText(const std::string& title, const std::vector<std::string>& lines) {
  size_t first = 0;
  do {
    for (uint8_t row = 1; row <= kScreenRows; ++row) Fill(row, 7, 1);
    Fill(1, 0, 3);
    WriteString(2, 1, "SFX demo viewer - " + title);
    SetForeground(15);
    SetBackground(1);
    for (uint8_t r = 0; r < kTextRows && first + r < lines.size(); ++r)
      WriteString(2, 3 + r, lines[first + r].substr(0, kScreenColumns - 2));
    first += kTextRows;
    Fill(kScreenRows, 0, 3);
    WriteString(2, kScreenRows,
                first < lines.size() ? "any key: more   Esc: leave" : "any key: next   Esc: leave");
    if (TakeWholeKey()) return false;
  } while (first < lines.size());
  return true;
}

}  // namespace

int main() {
  if (!HostConsoleAvailable()) return 1;
  ConsoleStart();
  SetCursorLines(0x20, 0);
  const std::string dir = OwnDirectory();
  const char* texts[][2] = {{"FILE_ID.DIZ", "FILE_ID.DIZ"},
                            {"README.TXT", "README.TXT"},
                            {"HISTORY.DOC", "HISTORY.DOC"},
                            {"INFO\\NOTES.TXT", "INFO/NOTES.TXT"}};
  for (auto& t : texts) {
    std::vector<std::string> lines = ReadLines(dir + "/" + t[1]);
    if (lines.empty()) lines.push_back("(" + std::string(t[0]) + " is missing)");
    if (!ShowText(t[0], lines)) break;
  }
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  EndProgram(0);
}
