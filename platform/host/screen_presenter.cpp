// The terminal drawing of the emulated screen: a shadow of what the terminal shows, and
// escape sequences for the difference.
#include "platform/host/screen_presenter.h"

#include "platform/charset/cp437.h"

namespace {

// Compares the emulated screen with a shadow of the terminal and appends escape sequences for the
// difference to the caller's string; nothing is written to the terminal here. Present draws
// differing cells through DrawCell, where MoveTo and UsePen leave out a position or colours
// already in force, and places the cursor last. The shadow is updated as bytes are appended, so it
// holds only if they all arrive in order. After a resize or foreign output, Invalidate must run
// before the next Present.
constexpr int kBlinkingBlock = 1;  // DECSCUSR shapes
constexpr int kBlinkingUnderline = 3;

void AppendNumber(std::string& out, unsigned n) {
  // Ten digits hold the largest 32-bit value. They are produced lowest first and copied out
  // backwards; the do loop makes 0 come out as "0".
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
}

void AppendRgb(std::string& out, uint32_t rgb) {
  AppendNumber(out, rgb >> 16);
  out += ';';
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

uint32_t RgbOfTextColour(const VgaDac& dac, uint8_t colour) {
  const uint8_t* entry = dac.rgb[DacEntryOfTextColour(colour)];
  return (uint32_t{DacToEightBits(entry[0])} << 16) | (uint32_t{DacToEightBits(entry[1])} << 8) |
         DacToEightBits(entry[2]);
}

// A cursor covering half the cell or more shows as a block, a thinner one as an underline.
int CursorShapeOf(const TextScreen& s) {
  // Only the low five bits are scan lines: 6 to 7 gives 2, an underline; 0 to 7 gives 8, a block.
  int lines = (s.cursorEnd & 0x1F) - (s.cursorStart & 0x1F) + 1;
  return lines >= 4 ? kBlinkingBlock : kBlinkingUnderline;
}

}  // namespace

void ScreenPresenter::Invalidate(TerminalSize size) {
  size_ = size;
  clipped_ = size.columns < kScreenColumns || size.rows < kScreenRows;
  visibleColumns_ = size.columns < kScreenColumns ? size.columns : kScreenColumns;
  // A clipped screen gives the terminal's last line to the notice.
  int rowsForScreen = clipped_ ? size.rows - 1 : size.rows;
  visibleRows_ =
      rowsForScreen < kScreenRows ? (rowsForScreen > 0 ? rowsForScreen : 0) : kScreenRows;
  cleared_ = false;
  for (auto& row : shownValid_)
    for (bool& valid : row) valid = false;
  // These values match no real pen, position, shape or visibility, so the next use of each sends
  // its sequence in full.
  penKnown_ = false;
  cursorColumn_ = cursorRow_ = 0;
  cursorShape_ = -1;
  cursorVisible_ = -1;
}

void ScreenPresenter::Present(const TextScreen& screen, const VgaDac& dac, std::string& out) {
  if (!cleared_) {
    // Attributes are reset before the clear, because many terminals erase with the current
    // background colour.
    out += "\x1b[0m\x1b[H\x1b[2J";
    penKnown_ = false;
    cursorColumn_ = cursorRow_ = 1;
    if (clipped_) DrawClipNotice(out);
    cleared_ = true;
  }
  uint32_t palette[16];
  for (uint8_t c = 0; c < 16; ++c) palette[c] = RgbOfTextColour(dac, c);

  for (int row = 1; row <= visibleRows_; ++row) {
    for (int column = 1; column <= visibleColumns_; ++column) {
      const uint8_t* cell = CellAt(screen, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      const uint8_t attribute = cell[1];
      // The shadow keeps final colours rather than the attribute, so a DAC change alone redraws
      // the cells it affects. Attribute 0x9E gives foreground 14, background 1 and blink.
      ShownCell wanted{cell[0], palette[attribute & 0x0F], palette[(attribute >> 4) & 0x07],
                       (attribute & 0x80) != 0};
      if (shownValid_[row - 1][column - 1] && shown_[row - 1][column - 1] == wanted) continue;
      if (cursorVisible_ != 0) {
        // Hidden while drawing, so it does not run across the screen.
        out += "\x1b[?25l";
        cursorVisible_ = 0;
      }
      DrawCell(column, row, wanted, out);
      shown_[row - 1][column - 1] = wanted;
      shownValid_[row - 1][column - 1] = true;
    }
  }
  PlaceCursor(screen, out);
}

void ScreenPresenter::MoveTo(int column, int row, std::string& out) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(row));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(column));
  out += 'H';
  cursorColumn_ = column;
  cursorRow_ = row;
}

void ScreenPresenter::UsePen(const Pen& pen, std::string& out) {
  if (penKnown_ && pen == pen_) return;
  // The leading 0 resets everything, which is how blink from the previous pen goes off.
  out += "\x1b[0;38;2;";
  AppendRgb(out, pen.foreground);
  out += ";48;2;";
  AppendRgb(out, pen.background);
  if (pen.blink) out += ";5";
  out += 'm';
  pen_ = pen;
  penKnown_ = true;
}

void ScreenPresenter::DrawCell(int column, int row, const ShownCell& cell, std::string& out) {
  MoveTo(column, row, out);
  UsePen(Pen{cell.foreground, cell.background, cell.blink}, out);
  AppendUtf8(out, Cp437Glyph(cell.code));
  // At the terminal's right edge the cursor stays put (wrap is off); elsewhere it moves on.
  if (column < size_.columns) {
    // A run of changed cells in one row therefore needs a single cursor move.
    cursorColumn_ = column + 1;
  } else {
    cursorColumn_ = cursorRow_ = 0;
  }
}

void ScreenPresenter::DrawClipNotice(std::string& out) {
  // The longest wording that fits the terminal's width, so the notice stays whole.
  std::string size;
  AppendNumber(size, static_cast<unsigned>(size_.columns));
  size += 'x';
  AppendNumber(size, static_cast<unsigned>(size_.rows));
  const std::string wordings[] = {
      "terminal " + size + " is smaller than the 80x25 screen: showing its top-left part",
      "terminal " + size + " is smaller than 80x25: top-left part shown",
      "terminal " + size + " < 80x25: top-left shown",
      size + " < 80x25: top-left shown",
      size + " < 80x25",
  };
  std::string notice = wordings[4];
  // Ordered longest first, so the first fit wins: at 70x20 the first wording needs 74 columns, and
  // the second, with 57, is taken.
  for (const std::string& wording : wordings) {
    if (wording.size() <= static_cast<size_t>(size_.columns)) {
      notice = wording;
      break;
    }
  }
  if (notice.size() > static_cast<size_t>(size_.columns)) notice.resize(size_.columns);
  MoveTo(1, size_.rows, out);
  // Colours are set before the line is erased, so the bar can fill the full width. This bypasses
  // UsePen, hence the pen is marked unknown below.
  out += "\x1b[0;30;47m\x1b[2K";
  out += notice;
  penKnown_ = false;
  cursorColumn_ = cursorRow_ = 0;
}

void ScreenPresenter::PlaceCursor(const TextScreen& screen, std::string& out) {
  const bool visible = CursorDrawn(screen.cursorStart, screen.cursorEnd) &&
                       screen.cursorColumn <= visibleColumns_ && screen.cursorRow <= visibleRows_;
  if (!visible) {
    if (cursorVisible_ != 0) out += "\x1b[?25l";
    cursorVisible_ = 0;
    return;
  }
  const int shape = CursorShapeOf(screen);
  if (shape != cursorShape_) {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(shape));
    out += " q";
    cursorShape_ = shape;
  }
  // Moved before it is shown, so the cursor appears only at its final place.
  MoveTo(screen.cursorColumn, screen.cursorRow, out);
  if (cursorVisible_ != 1) out += "\x1b[?25h";
  cursorVisible_ = 1;
}
