// A small program on the host console for the end-to-end tests: it draws a fixed test
// picture, shows the codes of every key it reads, and runs one command per letter key.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host/host_console.h"
#include "platform/process.h"
#include "platform/vga_ports.h"

namespace {

constexpr uint8_t kLightRed = 12;
constexpr uint8_t kLightRedDacEntry = 60;

void WriteAt(uint8_t column, uint8_t row, const std::string& text) {
  PlaceCursor(column, row);
  for (char c : text) WriteText(static_cast<uint8_t>(c));
}

void StoreCell(uint8_t column, uint8_t row, uint8_t code, uint8_t attribute) {
  uint8_t* cell = TextBuffer() + ((row - 1) * kScreenColumns + (column - 1)) * 2;
  cell[0] = code;
  cell[1] = attribute;
}

// Row 2: sample cells; rows 10-13: all 256 codes stored straight into text memory.
void DrawPicture() {
  SetForeground(7);
  SetBackground(0);
  ClearScreen();
  WriteAt(1, 1, "probe ready");
  StoreCell(1, 2, 176, 0x0C);  // light red on black
  StoreCell(2, 2, 254, 0x1E);  // yellow on blue
  StoreCell(3, 2, 1, 0x8C);    // blinking light red
  SetForeground(28);           // blinking light red through the console
  SetBackground(0);
  WriteAt(4, 2, "B");
  for (int code = 0; code < 256; ++code)
    StoreCell(static_cast<uint8_t>(1 + code % 64), static_cast<uint8_t>(10 + code / 64),
              static_cast<uint8_t>(code), 0x07);
}

void SetDacEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(kDacWriteIndexPort, entry);
  PortOut(kDacDataPort, red);
  PortOut(kDacDataPort, green);
  PortOut(kDacDataPort, blue);
}

void WaitForRetrace() {
  while (PortIn(kInputStatusPort) & kVerticalRetraceBit) {
  }
  while (!(PortIn(kInputStatusPort) & kVerticalRetraceBit)) {
  }
}

// Light red's DAC entry from (63, 21, 21) to black, one step a frame.
void FadeLightRed() {
  for (int step = 63; step >= 0; --step) {
    SetDacEntry(kLightRedDacEntry, static_cast<uint8_t>(step), static_cast<uint8_t>(step / 3),
                static_cast<uint8_t>(step / 3));
    WaitForRetrace();
  }
}

// Started by RunProgram: reports the terminal's modes as a child finds them, on the
// terminal itself, and waits for a line.
int RunAsChild() {
  int tty = open("/dev/tty", O_RDWR);
  if (tty < 0) return 3;
  termios modes;
  tcgetattr(tty, &modes);
  bool cooked = (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
  std::string line = cooked ? "child sees a cooked terminal\n" : "child sees a raw terminal\n";
  [[maybe_unused]] ssize_t n = write(tty, line.data(), line.size());
  char answer[16];
  n = read(tty, answer, sizeof answer);
  return 0;
}

void ShowKey(int count, const std::string& codes) {
  SetForeground(7);
  SetBackground(0);
  PlaceCursor(1, 1);
  for (int i = 0; i < kScreenColumns; ++i) WriteText(' ');
  WriteAt(1, 1, "key " + std::to_string(count) + ": " + codes);
}

void RunCommand(uint8_t key) {
  switch (key) {
    case 'd':
      SetDacEntry(kLightRedDacEntry, 0, 63, 0);
      WriteAt(1, 3, "dac changed");
      break;
    case 'f':
      FadeLightRed();
      WriteAt(1, 3, "faded");
      break;
    case 'x':
      StoreCell(40, 20, 'X', 0x0F);
      break;
    case 'h':
      SetCursorLines(0x20, 0);
      break;
    case 'b':
      SetCursorLines(0, 7);
      break;
    case 'u':
      SetCursorLines(6, 7);
      break;
    case 'e': {
      RecordFile file;
      OpenRecordFile(file, Lit("NO_SUCH.FIL"), 1);
      break;
    }
    case 'r': {
      setenv("CONSOLE_PROBE_CHILD", "1", 1);
      uint16_t result = RunProgram(OwnExecutablePath(), Lit(""));
      WriteAt(1, 4, "child returned " + std::to_string(result));
      break;
    }
    case 'w':
      while (!KeyReady()) {
      }
      break;
    case 's':
      // Busy like an unpacking run: shown once, then writing without ever polling.
      WriteAt(1, 3, "busy");
      KeyReady();
      for (;;) WriteAt(1, 6, ".");
    case 'p':
      // Progress drawn while nothing polls, as unpacking draws it.
      for (int k = 1; k <= 20; ++k) {
        WriteAt(1, 7, "count " + std::to_string(k));
        usleep(30000);
      }
      KeyReady();
      break;
    case 'q':
      EndProgram(0);
    default:
      break;
  }
  PlaceCursor(10, 5);
}

}  // namespace

int main() {
  if (getenv("CONSOLE_PROBE_CHILD") != nullptr) return RunAsChild();
  if (!HostConsoleAvailable()) return 1;
  ConsoleStart();
  DrawPicture();
  PlaceCursor(10, 5);
  for (int count = 1;; ++count) {
    uint8_t code = TakeKey();
    std::string codes = std::to_string(code);
    if (code == 0) codes += " " + std::to_string(TakeKey());
    ShowKey(count, codes);
    RunCommand(code);
  }
}
