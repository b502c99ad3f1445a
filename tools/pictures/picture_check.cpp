// The picture checks: each problem is one line naming the place and what is wrong there.
#include "tools/pictures/picture_check.h"

#include <cstdio>
#include <set>

#include "platform/console.h"
#include "tools/pictures/picture_layout.h"

namespace {

// Reads a text-screen image cell by cell and collects each problem as a line of text instead of
// stopping at the first. PictureProblems tests the size, then markers, labels, writable spans and
// blink bits; HouseStyleProblems starts from that list and adds the stricter layout rules. Both
// read cells through At, which has no bounds check, so neither goes on after a wrong size.
// CheckSpan joins neighbouring bad cells into one message.
struct Cell {
  uint8_t ch;
  uint8_t attribute;
};

// A cell is two bytes, the character first and the attribute second. The picture's size must have
// been checked before the first call.
Cell At(std::span<const uint8_t> picture, uint8_t column, uint8_t row) {
  unsigned i = CellOffset(column, row);
  return Cell{picture[i], picture[i + 1]};
}

// Codes 0 and 255 show as empty in code page 437, like the space. The attribute is not looked at,
// so a blank on a coloured background passes too.
bool IsBlankChar(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

std::string Place(uint8_t column, uint8_t row) {
  char text[32];
  std::snprintf(text, sizeof text, "(%u,%u)", column, row);
  return text;
}

std::string Hex(uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

// One problem for each run of neighbouring cells in columns first..last of row that break
// the rule: a picture check names every place, not just the first.
template <class Rule>
void CheckSpan(std::span<const uint8_t> picture, uint8_t row, uint8_t first, uint8_t last,
               const std::string& what, Rule rule, std::vector<std::string>& problems) {
  // The counter is wider than uint8_t so that it can pass last even at 255. With wrong cells at 6
  // and 7 of columns 5..8, column stops at 6, end grows to 7 and the message counts 7 - 6 + 1 = 2
  // cells; the search then goes on at 8.
  for (unsigned column = first; column <= last; ++column) {
    Cell cell = At(picture, static_cast<uint8_t>(column), row);
    if (rule(cell)) continue;
    unsigned end = column;
    while (end < last && !rule(At(picture, static_cast<uint8_t>(end + 1), row))) ++end;
    std::string place = Place(static_cast<uint8_t>(column), row);
    if (end == column) {
      problems.push_back(what + " at " + place + " holds character " + std::to_string(cell.ch) +
                         " in " + Hex(cell.attribute));
    } else {
      problems.push_back(what + " at " + place + "-" + Place(static_cast<uint8_t>(end), row) +
                         " holds " + std::to_string(end - column + 1) +
                         " wrong cells, the first character " + std::to_string(cell.ch) + " in " +
                         Hex(cell.attribute));
    }
    column = end;
  }
}

// Gathers the wrong letters of one label into a single message. With houseColours off only the
// characters count; with it on, each cell must also be in 05h.
void CheckLabels(std::span<const uint8_t> picture, bool houseColours,
                 std::vector<std::string>& problems) {
  for (const StatusMarker& m : kStatusMarkers) {
    std::string label = m.label;
    std::string differing;
    for (size_t k = 0; k < label.size(); ++k) {
      uint8_t column = static_cast<uint8_t>(m.labelColumn + k);
      Cell cell = At(picture, column, m.place.row);
      bool ok =
          cell.ch == static_cast<uint8_t>(label[k]) && (!houseColours || cell.attribute == 0x05);
      if (!ok) differing += (differing.empty() ? "" : ", ") + Place(column, m.place.row);
    }
    if (!differing.empty())
      problems.push_back("the label \"" + label + "\" at " + Place(m.labelColumn, m.place.row) +
                         (houseColours ? " in 05h" : "") + " differs at " + differing);
  }
}

}  // namespace

std::string MarkerCellText() {
  return "character " + std::to_string(kStatusMarkerCharacter) + " in " + Hex(kMarkerIdleAttribute);
}

// A space does not count, so CheckSpan reports one in the left-hand art even where its background
// is coloured.
bool IsArtChar(uint8_t ch) {
  return ch == 176 || ch == 178 || (ch >= 219 && ch <= 223);
}

std::vector<std::string> PictureProblems(std::span<const uint8_t> picture) {
  std::vector<std::string> problems;
  if (picture.size() != kTextBufferBytes) {
    problems.push_back("the picture has " + std::to_string(picture.size()) + " bytes instead of " +
                       std::to_string(kTextBufferBytes));
    return problems;
  }
  for (const StatusMarker& m : kStatusMarkers) {
    Cell cell = At(picture, m.place.column, m.place.row);
    if (cell.ch != kStatusMarkerCharacter || cell.attribute != kMarkerIdleAttribute)
      problems.push_back("the marker \"" + std::string(m.label) + "\" at " +
                         Place(m.place.column, m.place.row) + " is not " + MarkerCellText());
  }
  CheckLabels(picture, false, problems);
  for (const PictureSpan& s : kWrittenSpans)
    CheckSpan(
        picture, s.row, s.first, s.last, std::string("the place of ") + s.what,
        [](Cell c) { return IsBlankChar(c.ch); }, problems);
  // Bit 7 of the attribute is the blink bit: 9Eh is reported, 1Eh is not. Neighbours in the same
  // row share a message, and end stops at the last column so that At is not asked for one beyond
  // it.
  for (uint8_t row = 1; row <= kScreenRows; ++row)
    for (uint8_t column = 1; column <= kScreenColumns; ++column) {
      if (!(At(picture, column, row).attribute & 0x80)) continue;
      uint8_t end = column;
      while (end < kScreenColumns && (At(picture, end + 1, row).attribute & 0x80)) ++end;
      problems.push_back(end == column
                             ? "the cell at " + Place(column, row) + " has the blink bit set"
                             : "the cells at " + Place(column, row) + "-" + Place(end, row) +
                                   " have the blink bit set");
      column = end;
    }
  return problems;
}

std::vector<std::string> HouseStyleProblems(std::span<const uint8_t> picture) {
  std::vector<std::string> problems = PictureProblems(picture);
  // The returned list does not tell a wrong size from other problems, so the size is tested again
  // before more cells are read.
  if (picture.size() != kTextBufferBytes) return problems;
  // The inner lambda copies attribute because it is called after blankIn has returned. Unlike
  // IsBlankChar it accepts just the space, not 0 or 255.
  auto blankIn = [](uint8_t attribute) {
    return [attribute](Cell c) { return c.ch == ' ' && c.attribute == attribute; };
  };
  auto blank0F = blankIn(0x0F);

  CheckLabels(picture, true, problems);
  for (const StatusMarker& m : kStatusMarkers) {
    uint8_t after = static_cast<uint8_t>(m.place.column + 1);
    CheckSpan(picture, m.place.row, after, after, "the cell after a marker", blankIn(0x04),
              problems);
    // The first column behind the label: 5 letters from column 42 fill 42..46, which gives 47.
    uint8_t labelEnd = static_cast<uint8_t>(m.labelColumn + std::string(m.label).size());
    if (m.place.column == 40)  // a left-hand label's tail, to column 59
      CheckSpan(picture, m.place.row, labelEnd, 59, "the tail of a left-hand label", blankIn(0x05),
                problems);
    else  // the end of a right-hand label's row
      CheckSpan(picture, m.place.row, labelEnd, 80, "the end of a right-hand label's row", blank0F,
                problems);
  }
  for (uint8_t row = kLogFirstRow; row <= kLogLastRow; ++row)
    CheckSpan(
        picture, row, kLogGutterColumn, kLogGutterColumn, "the log gutter",
        [](Cell c) { return c.ch == '>' && c.attribute == 0x04; }, problems);

  struct Area {
    uint8_t firstRow, lastRow, firstColumn;
  };
  const Area blankAreas[] = {{7, 9, 36},   {13, 13, 37}, {14, 18, 46}, {19, 19, 30},
                             {23, 23, 35}, {24, 25, 1},  {1, 1, 80},   {6, 6, 80}};
  for (const Area& a : blankAreas)
    for (uint8_t row = a.firstRow; row <= a.lastRow; ++row)
      CheckSpan(picture, row, a.firstColumn, 80, "the blank 0Fh area", blank0F, problems);

  std::set<uint8_t> artAttributes;
  for (uint8_t row = 1; row <= 23; ++row) {
    // One column before that row's entry in blankAreas: 30 gives 29, 35 gives 34. Change the two
    // together, or a cell may have to be both art and blank.
    uint8_t artEnd = row == 19 ? 29 : row == 23 ? 34 : 35;  // where the blank areas begin
    CheckSpan(
        picture, row, 1, artEnd, "the left-hand art", [](Cell c) { return IsArtChar(c.ch); },
        problems);
  }
  // Art characters count over the whole screen, not just on the left; the set holds an attribute
  // once however many cells use it.
  for (uint8_t row = 1; row <= 25; ++row)
    for (uint8_t column = 1; column <= 80; ++column) {
      Cell c = At(picture, column, row);
      if (IsArtChar(c.ch)) artAttributes.insert(c.attribute);
    }
  if (artAttributes.size() < kHouseArtAttributes)
    problems.push_back("the art uses " + std::to_string(artAttributes.size()) +
                       " attributes, fewer than " + std::to_string(kHouseArtAttributes));
  return problems;
}
