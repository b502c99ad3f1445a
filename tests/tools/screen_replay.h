// The screen a program showed at some point of its output: what it wrote up to there,
// replayed in a fresh libvterm. A program that ends within milliseconds, or one that soon
// fades its colours, has changed the live terminal by the time a test looks.
#pragma once

#include <vterm.h>

#include <string>

struct ReplayedCell {
  char32_t glyph;
  uint8_t red, green, blue;  // foreground
};

class ScreenReplay {
 public:
  // Up to the end of the first `until` in the output; by default up to leaving the
  // alternate screen at the end.
  explicit ScreenReplay(const std::string& received, const std::string& until = "") {
    vterm_ = vterm_new(25, 80);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    size_t end = received.rfind("\x1b[?1049l");
    if (!until.empty()) {
      size_t at = received.find(until);
      end = at == std::string::npos ? received.size() : at + until.size();
    }
    std::string shown = received.substr(0, end);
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
