// The ANSI art interpreter: a cursor, an SGR state and an escape-sequence parser over a
// screen image, with no scrolling so that the picture is the art's first 25 rows.
#include "tools/pictures/ansi_art.h"

#include <cstring>

namespace {

// Plays a stream of ANSI art onto a fixed screen of character and attribute pairs. ConvertAnsiArt
// cuts off the SAUCE trailer, then walks the bytes, passing characters and control codes to
// ArtScreen and parsing each ESC [ sequence into numbers for Sequence to carry out. Colour
// sequences change only the current Graphics, which is read when a cell is written or erased. The
// cursor may run below the last row, where characters are counted instead of drawn; that count
// becomes a note in the result.
constexpr uint8_t kEscape = 27;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr size_t kSauceBytes = 128;
constexpr size_t kSauceCommentsAt = 104;  // the number of 64-byte comment lines
constexpr size_t kCommentLineBytes = 64;
// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Graphics {
  uint8_t foreground = 7;  // 0..7
  uint8_t background = 0;  // 0..7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool conceal = false;

  // Reverse swaps the colours but leaves bold on the new foreground, and conceal comes last so
  // that it hides the text whatever the colours are. Foreground 4 on 0 with bold gives 0x0C, with
  // reverse added 0x48, with conceal too 0x44.
  uint8_t Attribute() const {
    uint8_t fg = static_cast<uint8_t>(foreground | (bold ? 8 : 0));
    uint8_t bg = background;
    if (reverse) {
      fg = static_cast<uint8_t>(background | (bold ? 8 : 0));
      bg = foreground;
    }
    if (conceal) fg = bg;
    return static_cast<uint8_t>((blink ? 0x80 : 0) | (bg << 4) | fg);
  }
};

class ArtScreen {
 public:
  ArtScreen() { Erase(1, 1, kScreenColumns, kScreenRows, 0x07); }

  // Only the row is tested, as every cursor move keeps column_ within the screen. The wrap happens
  // at once: after column 80 of row 25 the cursor stands in row 26, and characters are dropped
  // until a sequence moves it back up.
  void Put(uint8_t ch) {
    if (row_ <= kScreenRows) {
      Cell(column_, row_)[0] = ch;
      Cell(column_, row_)[1] = graphics_.Attribute();
    } else {
      ++dropped_;
      if (row_ > lastRow_) lastRow_ = row_;
    }
    if (++column_ > kScreenColumns) {
      column_ = 1;
      ++row_;
    }
  }
  void CarriageReturn() { column_ = 1; }
  void LineFeed() {
    column_ = 1;
    ++row_;
  }
  // Tab stops are columns 1, 9, 17 and so on: from 1 or 8 the next is 9, and from 73 it would be
  // 81, so it is held at 80.
  void Tab() {
    int next = ((column_ - 1) / 8 + 1) * 8 + 1;
    column_ = next > kScreenColumns ? kScreenColumns : next;
  }
  void Backspace() {
    if (column_ > 1) --column_;
  }

  // An escape sequence ESC [ parameters final.
  void Sequence(const std::vector<int>& p, uint8_t final) {
    // Zero counts as missing: ESC [ 0 A moves up one row just as ESC [ A does, and an omitted row
    // or column means 1.
    auto arg = [&](size_t i, int otherwise) { return i < p.size() && p[i] > 0 ? p[i] : otherwise; };
    switch (final) {
      case 'A':
        row_ = Clamp(Row() - arg(0, 1), 1, kScreenRows);
        break;
      case 'B':
        row_ = Clamp(Row() + arg(0, 1), 1, kScreenRows);
        break;
      case 'C':
        column_ = Clamp(column_ + arg(0, 1), 1, kScreenColumns);
        break;
      case 'D':
        column_ = Clamp(column_ - arg(0, 1), 1, kScreenColumns);
        break;
      case 'H':
      case 'f':
        row_ = Clamp(arg(0, 1), 1, kScreenRows);
        column_ = Clamp(arg(1, 1), 1, kScreenColumns);
        break;
      case 's':
        saved_ = {column_, row_};
        break;
      case 'u':
        column_ = saved_.column;
        row_ = saved_.row;
        break;
      case 'J':
        if (!p.empty() && p[0] == 2) {  // ANSI.SYS erases only the whole screen
          Erase(1, 1, kScreenColumns, kScreenRows, graphics_.Attribute());
          column_ = 1;
          row_ = 1;
        }
        break;
      case 'K':
        if (row_ <= kScreenRows) Erase(column_, row_, kScreenColumns, row_, graphics_.Attribute());
        break;
      case 'm':
        Graphic(p);
        break;
      default:
        break;  // modes and the rest change nothing on the picture
    }
  }

  const ScreenImage& Image() const { return image_; }
  unsigned Dropped() const { return dropped_; }
  int LastRow() const { return lastRow_; }

 private:
  struct Place {
    int column, row;
  };

  static int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
  }
  // A cursor left below the screen by wrapping counts as its last row for movement.
  int Row() const { return row_ > kScreenRows ? kScreenRows : row_; }

  // Takes 1-based places and checks no bounds, so callers must keep a row below the screen away
  // from it, as Put and the K sequence do.
  uint8_t* Cell(int column, int row) {
    return &image_[((row - 1) * kScreenColumns + column - 1) * 2];
  }

  void Erase(int fromColumn, int fromRow, int toColumn, int toRow, uint8_t attribute) {
    for (int row = fromRow; row <= toRow; ++row)
      for (int column = row == fromRow ? fromColumn : 1; column <= toColumn; ++column) {
        Cell(column, row)[0] = ' ';
        Cell(column, row)[1] = attribute;
      }
  }

  // Codes act from left to right on the state earlier sequences left, and an empty list is a
  // reset. For 0;1;33 the state is cleared, bold is set and foreground becomes kAnsiToPc[3] = 6,
  // so Attribute gives 0x0E.
  void Graphic(const std::vector<int>& p) {
    if (p.empty()) graphics_ = Graphics{};
    for (int code : p) {
      if (code == 0)
        graphics_ = Graphics{};
      else if (code == 1)
        graphics_.bold = true;
      else if (code == 5 || code == 6)
        graphics_.blink = true;
      else if (code == 7)
        graphics_.reverse = true;
      else if (code == 8)
        graphics_.conceal = true;
      else if (code == 22)
        graphics_.bold = false;
      else if (code == 25)
        graphics_.blink = false;
      else if (code == 27)
        graphics_.reverse = false;
      else if (code == 28)
        graphics_.conceal = false;
      else if (code >= 30 && code <= 37)
        graphics_.foreground = kAnsiToPc[code - 30];
      else if (code == 39)
        graphics_.foreground = 7;
      else if (code >= 40 && code <= 47)
        graphics_.background = kAnsiToPc[code - 40];
      else if (code == 49)
        graphics_.background = 0;
      else if (code >= 90 && code <= 97) {  // bright foreground, as later art writes it
        graphics_.foreground = kAnsiToPc[code - 90];
        graphics_.bold = true;
      }
    }
  }

  ScreenImage image_{};
  Graphics graphics_;
  int column_ = 1;
  int row_ = 1;
  Place saved_{1, 1};
  unsigned dropped_ = 0;
  int lastRow_ = 0;
};

}  // namespace

std::span<const uint8_t> WithoutSauce(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSauceBytes) return bytes;
  size_t sauce = bytes.size() - kSauceBytes;
  if (std::memcmp(bytes.data() + sauce, "SAUCE00", 7) != 0) return bytes;
  size_t end = sauce;
  size_t comments = bytes[sauce + kSauceCommentsAt];
  // 5 bytes for "COMNT" and 64 for each line, so two lines make 133. The size test below must
  // precede memcmp to keep its pointer inside the data; without the mark, only the record itself
  // is cut off.
  size_t commentBytes = 5 + comments * kCommentLineBytes;
  if (comments > 0 && end >= commentBytes &&
      std::memcmp(bytes.data() + end - commentBytes, "COMNT", 5) == 0)
    end -= commentBytes;
  return bytes.first(end);
}

ConvertedArt ConvertAnsiArt(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> art = WithoutSauce(bytes);
  ArtScreen screen;
  for (size_t i = 0; i < art.size(); ++i) {
    uint8_t ch = art[i];
    if (ch == kEndOfFile) break;
    if (ch == kEscape) {
      if (i + 1 >= art.size() || art[i + 1] != '[') continue;  // a lone ESC draws nothing
      size_t j = i + 2;
      std::vector<int> parameters;
      // -1 means no digit since the last separator. "5;" gives {5}, ";5" gives {0, 5}, and a
      // sequence without numbers leaves the list empty.
      int value = -1;
      while (j < art.size() && ((art[j] >= '0' && art[j] <= '9') || art[j] == ';' ||
                                art[j] == '?' || art[j] == '=')) {
        if (art[j] >= '0' && art[j] <= '9') {
          value = (value < 0 ? 0 : value) * 10 + (art[j] - '0');
          // The cap keeps a long run of digits from overflowing int: the largest value computed is
          // 9999 * 10 + 9.
          if (value > 9999) value = 9999;
        } else if (art[j] == ';') {
          parameters.push_back(value < 0 ? 0 : value);
          value = -1;
        }
        ++j;
      }
      if (value >= 0) parameters.push_back(value);
      if (j >= art.size()) break;  // cut short at the end: nothing more to draw
      if (art[j] >= 0x40 && art[j] <= 0x7E) screen.Sequence(parameters, art[j]);
      // Leaves i on the final byte, which the loop's own step then passes, so it is not drawn as a
      // character.
      i = j;
      continue;
    }
    switch (ch) {
      case 7:
        break;
      case 8:
        screen.Backspace();
        break;
      case 9:
        screen.Tab();
        break;
      case 10:
        screen.LineFeed();
        break;
      case 13:
        screen.CarriageReturn();
        break;
      default:
        screen.Put(ch);
    }
  }
  ConvertedArt converted{screen.Image(), {}};
  if (screen.Dropped() > 0)
    converted.notes.push_back("the art is " + std::to_string(screen.LastRow()) +
                              " rows tall; the picture keeps rows 1-25 and drops " +
                              std::to_string(screen.Dropped()) + " characters below them");
  return converted;
}
