// The screen a program showed just before it gave the terminal back: everything it wrote
// up to leaving the alternate screen, replayed in a fresh libvterm. Startup ends the stub
// within milliseconds, so its lines are gone from the live terminal by the time a test looks.
#pragma once

#include <vterm.h>

#include <string>

struct ReplayedCell {
  char32_t glyph;
  uint8_t red, green, blue;  // foreground
};

class ScreenReplay {
 public:
  explicit ScreenReplay(const std::string& received) {
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    size_t leave = received.rfind("\x1b[?1049l");
    std::string shown = received.substr(0, leave);
    vterm_input_write(vterm_, shown.data(), shown.size());
  }
  ~ScreenReplay() { vterm_free(vterm_); }
  ScreenReplay(const ScreenReplay&) = delete;
  ScreenReplay& operator=(const ScreenReplay&) = delete;

  // Column and row from 1, like the PC screen.
  ReplayedCell Cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    VTermColor fg = cell.fg;
    vterm_screen_convert_color_to_rgb(screen_, &fg);
    return ReplayedCell{cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]),
                        fg.rgb.red, fg.rgb.green, fg.rgb.blue};
  }
  // The row's characters (ASCII ones; others as '?'), trailing blanks removed.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      char32_t glyph = Cell(column, row).glyph;
      text.push_back(glyph < 128 ? static_cast<char>(glyph) : '?');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
};
