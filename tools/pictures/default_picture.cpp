// The default picture. The sky and the sea are rows of shade characters; the sun, the
// lettering, clouds, the sun's glitter, rocks and a boat are half-block pixels (one cell =
// two square pixels) laid over them. Integer arithmetic only, so every build draws the same bytes.
#include "tools/pictures/default_picture.h"

#include <cstring>

#include "tools/pictures/picture_layout.h"

namespace {

constexpr uint8_t kLightShade = 176, kDarkShade = 178, kFullBlock = 219, kLowerHalf = 220,
                  kLeftHalf = 221, kRightHalf = 222, kUpperHalf = 223;

struct Look {
  uint8_t ch;
  uint8_t fg;  // 0..15
  uint8_t bg;  // 0..7
};

// The colour a look mostly shows, or the nearest dark one: what may stand behind a pixel.
uint8_t DarkBehind(const Look& look) {
  uint8_t main = look.ch == kLightShade ? look.bg : look.fg;
  if (main < 8) return main;
  return look.ch == kFullBlock ? static_cast<uint8_t>(main & 7) : look.bg;
}

// Sky rows 1..12: night blue at the top, through violet to red at the horizon.
constexpr Look kSky[12] = {
    {kLightShade, 1, 0}, {kDarkShade, 1, 0}, {kFullBlock, 1, 0},   {kLightShade, 5, 1},
    {kDarkShade, 5, 1},  {kFullBlock, 5, 0}, {kLightShade, 13, 5}, {kLightShade, 4, 5},
    {kDarkShade, 4, 5},  {kFullBlock, 4, 0}, {kLightShade, 12, 4}, {kDarkShade, 12, 4},
};
// Sea rows 13..23: a light line at the horizon, then deep blue towards the shore.
constexpr Look kSea[11] = {
    {kFullBlock, 9, 0}, {kDarkShade, 9, 1},  {kLightShade, 9, 1}, {kFullBlock, 1, 0},
    {kDarkShade, 1, 0}, {kDarkShade, 1, 0},  {kLightShade, 1, 0}, {kLightShade, 1, 0},
    {kDarkShade, 1, 0}, {kLightShade, 1, 0}, {kLightShade, 8, 0},
};
// Crests on the sea, one lighter look per sea row.
constexpr Look kCrest[11] = {
    {kDarkShade, 11, 1}, {kLightShade, 11, 1}, {kDarkShade, 9, 1},  {kLightShade, 9, 1},
    {kLightShade, 3, 1}, {kFullBlock, 1, 0},   {kDarkShade, 1, 0},  {kLightShade, 9, 0},
    {kLightShade, 3, 0}, {kDarkShade, 1, 0},   {kLightShade, 1, 0},
};
// A canvas of 80 x 50 square pixels laid over the cells; -1 = no pixel.
struct Pixels {
  int colour[50][80];
  Pixels() { std::memset(colour, -1, sizeof colour); }
  void Set(int x, int y, int c) {
    if (x >= 0 && x < 80 && y >= 0 && y < 50) colour[y][x] = c;
  }
};

// A cell showing its two pixels over a backdrop look.
Look Compose(int top, int bottom, const Look& backdrop) {
  if (top < 0 && bottom < 0) return backdrop;
  uint8_t behind = DarkBehind(backdrop);
  auto u = [](int c) { return static_cast<uint8_t>(c); };
  if (top >= 0 && bottom >= 0) {
    if (top == bottom) return {kFullBlock, u(top), 0};
    if (bottom < 8) return {kUpperHalf, u(top), u(bottom)};
    if (top < 8) return {kLowerHalf, u(bottom), u(top)};
    return {kUpperHalf, u(top), u(bottom & 7)};
  }
  if (top >= 0) return top == behind ? backdrop : Look{kUpperHalf, u(top), behind};
  return bottom == behind ? backdrop : Look{kLowerHalf, u(bottom), behind};
}

// The lettering, 10 pixels high.
const char* const kLetterS[10] = {".#######", "########", "###.....", "###.....", "#######.",
                                  ".#######", ".....###", ".....###", "########", "#######."};
const char* const kLetterF[10] = {"########", "########", "###.....", "###.....", "######..",
                                  "######..", "###.....", "###.....", "###.....", "###....."};
const char* const kLetterX[10] = {"###....###", "###....###", ".###..###.", "..######..",
                                  "...####...", "...####...", "..######..", ".###..###.",
                                  "###....###", "###....###"};
// Chrome, top to bottom, in pairs of pixel rows so that a cell holds one colour.
constexpr int kLetterColours[10] = {15, 15, 11, 11, 7, 7, 11, 11, 3, 3};

void DrawLetter(Pixels& p, const char* const rows[10], int x0, int y0) {
  for (int y = 0; y < 10; ++y)
    for (int x = 0; rows[y][x] != 0; ++x)
      if (rows[y][x] == '#') {
        p.Set(x0 + x + 1, y0 + y + 1, 0);  // the shadow, down and to the right
        p.Set(x0 + x + 2, y0 + y + 1, 0);
      }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; rows[y][x] != 0; ++x)
      if (rows[y][x] == '#') p.Set(x0 + x, y0 + y, kLetterColours[y]);
}

// A thin cloud: one pixel row from x0 to x1, lit from below.
void DrawCloud(Pixels& p, int x0, int x1, int y, int colour) {
  for (int x = x0; x <= x1; ++x) p.Set(x, y, colour);
}

// The right end of the art in each row of the left part (rows 1..23).
int LeftArtEnd(int row) {
  switch (row) {
    case 13:
      return 36;
    case 14:
    case 18:
      return 39;
    case 15:
    case 17:
      return 41;
    case 16:
      return 43;
    case 19:
      return 29;
    case 20:
    case 21:
    case 22:
      return 79;  // the bottom band
    case 23:
      return 34;
    default:
      return 35;
  }
}

// The top band's right end in rows 1..6.
int TopBandEnd(int row) {
  switch (row) {
    case 1:
      return 76;
    case 6:
      return 74;
    default:
      return 79;
  }
}

bool IsArt(int column, int row) {
  if (row > 23) return false;
  if (column <= LeftArtEnd(row)) return true;
  return row <= 6 && column >= 36 && column <= TopBandEnd(row);
}

class Painter {
 public:
  explicit Painter(std::array<uint8_t, kTextBufferBytes>& image) : image_(image) {}
  void Put(int column, int row, uint8_t ch, uint8_t attribute) {
    unsigned i = CellOffset(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    image_[i] = ch;
    image_[i + 1] = attribute;
  }
  void Put(int column, int row, const Look& look) {
    Put(column, row, look.ch, static_cast<uint8_t>(look.bg << 4 | look.fg));
  }
  void Text(int column, int row, const char* text, uint8_t attribute) {
    for (int k = 0; text[k] != 0; ++k)
      Put(column + k, row, static_cast<uint8_t>(text[k]), attribute);
  }

 private:
  std::array<uint8_t, kTextBufferBytes>& image_;
};

constexpr int kHorizonRow = 13;                         // the sea's first row
constexpr int kSunX = 18, kSunY = 24, kSunRadius = 10;  // pixels; the centre on the horizon

Look Backdrop(int column, int row) {
  if (row < kHorizonRow) return kSky[row - 1];
  int k = row - kHorizonRow;
  bool crest = (column + row * 5) % 11 < 3;
  return crest ? kCrest[k] : kSea[k];
}

void DrawSun(Pixels& p) {
  for (int y = kSunY - kSunRadius; y < kSunY; ++y)
    for (int x = kSunX - kSunRadius; x <= kSunX + kSunRadius; ++x) {
      int dx = x - kSunX, dy = y - kSunY;
      if (dx * dx + dy * dy > kSunRadius * kSunRadius + kSunRadius) continue;
      int height = kSunY - y;                                   // 1..radius
      if (height == 1 || height == 3 || height == 6) continue;  // the bands of a setting sun
      p.Set(x, y, height > 8 ? 15 : height > 4 ? 14 : 12);
    }
}

// The sun's glitter on the sea: broken strokes widening towards the shore.
void DrawGlitter(Pixels& p) {
  for (int row = kHorizonRow; row <= 19; ++row) {
    int half = 4 + (row - kHorizonRow);
    int y = (row - 1) * 2 + (row % 2);
    for (int x = kSunX - half; x <= kSunX + half; ++x)
      if ((x + row * 3) % 4 < 2) p.Set(x, y, row < 15 ? 15 : row < 18 ? 14 : 12);
  }
}

// Rocks on the near shore, bottom left: dark grey lit from the sun's side.
void DrawRocks(Pixels& p) {
  const char* const rows[8] = {".......ll..........", ".....llggd.........", "...llgggggdd....l..",
                               "..lgggggggddd.lggd.", ".lggggggggdddlggggd", "lgggggggggdddgggggd",
                               "ggggggggggddddggggd", "gggggggggdddddddddd"};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; rows[y][x] != 0; ++x) {
      char c = rows[y][x];
      if (c != '.') p.Set(x, 38 + y, c == 'l' ? 7 : c == 'g' ? 8 : 0);
    }
}

// A sailing boat on the bottom band.
void DrawBoat(Pixels& p, int x0, int y0) {
  const char* const rows[6] = {"....#.....", "...##.#...", "..###.##..",
                               ".####.###.", "bbbbbbbbbb", ".bbbbbbbb."};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; rows[y][x] != 0; ++x)
      if (rows[y][x] != '.') p.Set(x0 + x, y0 + y, rows[y][x] == '#' ? (x < 5 ? 15 : 7) : 6);
}

}  // namespace

std::array<uint8_t, kTextBufferBytes> DrawDefaultPicture() {
  std::array<uint8_t, kTextBufferBytes> image{};
  Painter paint(image);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) paint.Put(column, row, ' ', 0x0F);

  Pixels pixels;
  DrawSun(pixels);
  DrawGlitter(pixels);
  DrawBoat(pixels, 58, 38);
  DrawRocks(pixels);
  DrawCloud(pixels, 24, 35, 15, 13);
  DrawCloud(pixels, 28, 35, 17, 12);
  DrawCloud(pixels, 1, 7, 16, 13);
  DrawCloud(pixels, 1, 4, 19, 12);
  DrawCloud(pixels, 40, 58, 9, 13);
  DrawCloud(pixels, 62, 75, 10, 13);
  DrawCloud(pixels, 52, 71, 7, 9);
  DrawCloud(pixels, 47, 60, 3, 9);
  DrawLetter(pixels, kLetterS, 3, 2);
  DrawLetter(pixels, kLetterF, 13, 2);
  DrawLetter(pixels, kLetterX, 23, 2);

  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column) {
      if (!IsArt(column, row)) continue;
      int top = pixels.colour[(row - 1) * 2][column - 1];
      int bottom = pixels.colour[(row - 1) * 2 + 1][column - 1];
      paint.Put(column, row, Compose(top, bottom, Backdrop(column, row)));
    }
  // Soft ends: the band's first and last rows are half cells, the sea's tongue tapers.
  for (int column = 36; column <= TopBandEnd(1); ++column)
    paint.Put(column, 1, kLowerHalf, DarkBehind(kSky[1]));
  for (int column = 36; column <= TopBandEnd(6); ++column)
    paint.Put(column, 6, kUpperHalf, DarkBehind(kSky[4]));
  for (int row = 2; row <= 5; ++row)
    paint.Put(TopBandEnd(row), row, kLeftHalf, DarkBehind(kSky[row - 1]));
  for (int row = 14; row <= 18; ++row)
    paint.Put(LeftArtEnd(row), row, kLeftHalf, DarkBehind(kSea[row - kHorizonRow]));
  paint.Put(LeftArtEnd(19), 19, kLeftHalf, DarkBehind(kSea[19 - kHorizonRow]));

  paint.Text(66, 4, "sfx team", 0x5D);
  paint.Put(65, 4, kRightHalf, 0x15);
  paint.Put(74, 4, kLeftHalf, 0x15);

  // The installer's places: markers, labels and the log gutter.
  for (const StatusMarker& m : kStatusMarkers) {
    paint.Put(m.place.column, m.place.row, kStatusMarkerCharacter, kMarkerIdleAttribute);
    paint.Put(m.place.column + 1, m.place.row, ' ', 0x04);
    paint.Text(m.labelColumn, m.place.row, m.label, 0x05);
    if (m.place.column == 40)
      for (int c = m.labelColumn + static_cast<int>(std::strlen(m.label)); c <= 59; ++c)
        paint.Put(c, m.place.row, ' ', 0x05);
  }
  for (int row = kLogFirstRow; row <= kLogLastRow; ++row)
    paint.Put(kLogGutterColumn, row, '>', 0x04);
  return image;
}
