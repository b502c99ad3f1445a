// Reading the installer's screen back from the terminal: cells against PC colours, markers,
// texts and the picture.
#include "tests/e2e/installer_screen.h"

#include <sstream>

#include "platform/charset/cp437.h"

namespace {

// The power-on DAC's text colours, six bits scaled to eight.
constexpr Rgb kPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// The braces turn each channel into an int, so the stream prints a number even where a channel has
// a character-sized type.
std::string Describe(const Rgb& c) {
  std::ostringstream out;
  out << "(" << int{c.red} << "," << int{c.green} << "," << int{c.blue} << ")";
  return out.str();
}

std::string Describe(const TerminalCell& cell) {
  std::ostringstream out;
  out << "U+" << std::hex << static_cast<uint32_t>(cell.glyph) << std::dec << " fg "
      << Describe(cell.foreground) << " bg " << Describe(cell.background)
      << (cell.blink ? " blinking" : " steady");
  return out.str();
}

// Empty when the cell shows code in those colours; else what differs.
std::string CellMismatch(const TerminalCell& cell, uint8_t code, int foreground, int background,
                         bool blink) {
  // All four properties must match, so a space in the wrong foreground counts as a mismatch
  // although it looks the same on screen. Callers take the empty string as success.
  if (cell.glyph == Cp437Glyph(code) && cell.foreground == PcColour(foreground) &&
      cell.background == PcColour(background) && cell.blink == blink)
    return "";
  std::ostringstream out;
  // Streamed as it is, a uint8_t would print as a character, hence the int. The expected colours
  // appear as palette numbers, the found ones as RGB.
  out << "shows " << Describe(cell) << ", expected code " << int{code} << " in " << foreground
      << " on " << background << (blink ? " blinking" : " steady");
  return out.str();
}

// Both end columns belong to the range, and a range covers a single row, so a taller area needs
// one entry per row.
bool Inside(const std::vector<CellRange>& ranges, int column, int row) {
  for (const CellRange& r : ranges)
    if (r.row == row && column >= r.firstColumn && column <= r.lastColumn) return true;
  return false;
}

}  // namespace

// The mask keeps the index within the 16 entries: 16 wraps to 0 (black).
Rgb PcColour(int colour) {
  return kPalette[colour & 0x0F];
}

::testing::AssertionResult MarkerIs(const PtyTerminal& term, const Marker& marker,
                                    MarkerState state) {
  // Indexed by the enum's value, so the order must stay that of MarkerState.
  static const char* const kNames[] = {"idle", "active", "done"};
  // Active and done share colour 12, (255,85,85); blinking alone tells them apart.
  const int foreground = state == MarkerState::kIdle ? 4 : 12;
  const std::string mismatch = CellMismatch(term.Cell(marker.column, marker.row), 254, foreground,
                                            0, state == MarkerState::kActive);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "marker \"" << marker.label << "\" is not "
                                       << kNames[static_cast<int>(state)] << ": " << mismatch;
}

::testing::AssertionResult TextAt(const PtyTerminal& term, int column, int row,
                                  const std::string& text, int foreground, int background,
                                  bool blink) {
  // Stops at the first cell that differs. An empty text succeeds without reading a cell.
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    const std::string mismatch = CellMismatch(term.Cell(c, row), static_cast<uint8_t>(text[i]),
                                              foreground, background, blink);
    if (!mismatch.empty())
      return ::testing::AssertionFailure()
             << "cell (" << c << ", " << row << ") " << mismatch << "; row " << row << " reads \""
             << term.RowText(row) << "\"";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PictureShown(const PtyTerminal& term,
                                        const std::vector<uint8_t>& picture,
                                        const std::vector<CellRange>& writtenPlaces) {
  // 80 columns by 25 rows at two bytes each; with this size the last cell's bytes, 3998 and 3999,
  // are still inside the vector.
  if (picture.size() != 4000)
    return ::testing::AssertionFailure() << "the picture has " << picture.size() << " bytes";
  int wrong = 0;
  std::ostringstream report;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (Inside(writtenPlaces, column, row)) continue;
      // Screen positions count from 1, the picture's bytes from 0: column 38, row 7 gives (6 * 80
      // + 37) * 2 = 1034.
      const size_t at = static_cast<size_t>(((row - 1) * 80 + (column - 1)) * 2);
      // Low four bits are the foreground, the next three the background, the top bit blinking:
      // 0x9E is 14 on 1, blinking.
      const uint8_t attribute = picture[at + 1];
      const std::string mismatch =
          CellMismatch(term.Cell(column, row), picture[at], attribute & 0x0F,
                       (attribute >> 4) & 0x07, (attribute & 0x80) != 0);
      if (mismatch.empty()) continue;
      // Counting goes on past the five cells reported, so the total in the failure message is
      // complete.
      if (++wrong <= 5) report << "\n  cell (" << column << ", " << row << ") " << mismatch;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << wrong << " cells differ from the picture:" << report.str();
}

// On false, brightestForeground covers only the cells scanned before the failing one, so use it
// only after true.
bool ScreenBlankOnBlack(const PtyTerminal& term, Rgb& brightestForeground) {
  brightestForeground = Rgb{0, 0, 0};
  for (int row = 1; row <= term.Rows(); ++row) {
    for (int column = 1; column <= term.Columns(); ++column) {
      const TerminalCell cell = term.Cell(column, row);
      // The foreground is left out of the test, since a blank cell doesn't show it; it is only
      // measured below.
      if (cell.glyph != U' ' || cell.background != Rgb{0, 0, 0} || cell.blink) return false;
      const Rgb& f = cell.foreground;
      const int sum = f.red + f.green + f.blue;
      const Rgb& b = brightestForeground;
      // Brightness is the plain channel sum: (85,85,85) with 255 beats (170,0,0) with 170. On a
      // tie the earlier cell stays.
      if (sum > b.red + b.green + b.blue) brightestForeground = f;
    }
  }
  return true;
}
