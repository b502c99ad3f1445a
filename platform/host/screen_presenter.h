// Draws the emulated text screen on the terminal: each cell as its code page 437 glyph in
// 24-bit colours from the current DAC, sending only what changed since the last frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/host/host_tty.h"
#include "platform/pc/display.h"

// A cell as the terminal shows it.
struct ShownCell {
  uint8_t code;
  uint32_t foreground;  // 0xRRGGBB
  uint32_t background;
  bool blink;
  bool operator==(const ShownCell&) const = default;
};

class ScreenPresenter {
 public:
  // Forgets what the terminal shows: the next frame clears it and draws everything.
  void Invalidate(TerminalSize size);
  // Appends to out the bytes that bring the terminal up to the screen's state.
  void Present(const TextScreen& screen, const VgaDac& dac, std::string& out);

 private:
  struct Pen {
    uint32_t foreground;
    uint32_t background;
    bool blink;
    bool operator==(const Pen&) const = default;
  };

  void MoveTo(int column, int row, std::string& out);
  void UsePen(const Pen& pen, std::string& out);
  void DrawCell(int column, int row, const ShownCell& cell, std::string& out);
  void DrawClipNotice(std::string& out);
  void PlaceCursor(const TextScreen& screen, std::string& out);

  TerminalSize size_{kScreenColumns, kScreenRows};
  int visibleColumns_ = kScreenColumns;
  int visibleRows_ = kScreenRows;
  bool clipped_ = false;
  bool cleared_ = false;  // false: the next frame starts with a clear screen
  ShownCell shown_[kScreenRows][kScreenColumns];
  bool shownValid_[kScreenRows][kScreenColumns] = {};
  Pen pen_{};
  bool penKnown_ = false;
  int cursorColumn_ = 0;  // where the terminal's cursor is; 0 when not known
  int cursorRow_ = 0;
  int cursorShape_ = -1;    // last DECSCUSR sent; -1 none
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
};
