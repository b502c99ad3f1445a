// dos_screen_check SCREEN.BIN PICTURE.BIN: the screen that KEYS captured at the final key of a
// complete installation, against the picture and the places the installer writes on it.
// Prints every difference; exit code 0 when there is none.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kCells = 4000;
constexpr size_t kDacBytes = 768;

struct Screen {
  const std::vector<uint8_t>& bytes;
  uint8_t Char(int column, int row) const { return bytes[((row - 1) * 80 + column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return bytes[((row - 1) * 80 + column - 1) * 2 + 1]; }
};

int differences = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  std::printf("%s\n", what.c_str());
  ++differences;
}

std::string At(int column, int row) {
  return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// The places the installer writes, which the picture does not decide.
bool Written(int column, int row) {
  if (row == 7 && column >= 38 && column <= 51) return true;
  if (row == 8 && column >= 37 && column <= 79) return true;
  if (row >= 14 && row <= 18 && column >= 47 && column <= 78) return true;
  return (column == 40 || column == 60) && row >= 10 && row <= 12;
}

void ExpectText(const Screen& s, int column, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    Expect(s.Char(c, row) == static_cast<uint8_t>(text[i]) && s.Attr(c, row) == attr,
           "cell " + At(c, row) + ": want '" + text[i] + "' in " + std::to_string(attr) + ", got " +
               std::to_string(s.Char(c, row)) + " in " + std::to_string(s.Attr(c, row)));
  }
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dos_screen_check SCREEN.BIN PICTURE.BIN\n");
    return 2;
  }
  std::vector<uint8_t> shot = ReadFile(argv[1]);
  std::vector<uint8_t> picture = ReadFile(argv[2]);
  if (shot.size() != kCells + kDacBytes + 2 || picture.size() != kCells) {
    std::printf("sizes: snapshot %zu, picture %zu\n", shot.size(), picture.size());
    return 1;
  }
  Screen s{shot}, p{picture};

  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (!Written(column, row))
        Expect(s.Char(column, row) == p.Char(column, row) &&
                   s.Attr(column, row) == p.Attr(column, row),
               "cell " + At(column, row) + " is not the picture's");

  // Every marker done, "done!" blinking.
  const int doneMarkers[][2] = {{40, 10}, {60, 10}, {40, 11}, {60, 11}, {40, 12}};
  for (auto& m : doneMarkers) ExpectText(s, m[0], m[1], "\xfe", 0x0C);
  ExpectText(s, 60, 12, "\xfe", 0x8C);
  for (int row = 10; row <= 12; ++row) {
    ExpectText(s, 41, row, " ", 0x04);
    ExpectText(s, 61, row, " ", 0x04);
  }

  // The progress label, the erased field around a full bar and its read-out.
  ExpectText(s, 38, 7, "progress      ", 0x0F);
  ExpectText(s, 37, 8, "      ", 0x0F);
  ExpectText(s, 43, 8, std::string(25, '\xb0'), 0x40);
  ExpectText(s, 68, 8, "[", 0x04);
  ExpectText(s, 69, 8, "100", 0x0C);
  ExpectText(s, 72, 8, "%]", 0x04);
  ExpectText(s, 74, 8, "      ", 0x0F);

  // The log: white on black throughout, the closing line last.
  for (int row = 14; row <= 18; ++row)
    for (int column = 47; column <= 78; ++column)
      Expect(s.Attr(column, row) == 0x0F, "log cell " + At(column, row) + " not 0Fh");
  std::string closing = "done!  press any key to exit! ";
  ExpectText(s, 47, 18, closing + std::string(32 - closing.size(), ' '), 0x0F);

  // Only "done!" blinks.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (!(column == 60 && row == 12))
        Expect((s.Attr(column, row) & 0x80) == 0, "cell " + At(column, row) + " blinks");

  // Faded in completely: the standard colours, light grey, red and white among them.
  const uint8_t* dac = shot.data() + kCells;
  auto Entry = [&](int i) {
    return std::to_string(dac[i * 3]) + "," + std::to_string(dac[i * 3 + 1]) + "," +
           std::to_string(dac[i * 3 + 2]);
  };
  Expect(Entry(0) == "0,0,0", "DAC 0 is " + Entry(0));
  Expect(Entry(4) == "42,0,0", "DAC 4 (red) is " + Entry(4));
  Expect(Entry(7) == "42,42,42", "DAC 7 (light grey) is " + Entry(7));
  Expect(Entry(63) == "63,63,63", "DAC 63 (white) is " + Entry(63));

  // The cursor stands right of the last marker drawn.
  const uint8_t* cursor = dac + kDacBytes;
  Expect(cursor[0] == 61 && cursor[1] == 12, "cursor at " + At(cursor[0], cursor[1]));

  if (differences == 0) std::printf("the screen at the final key is as the layout requires\n");
  return differences == 0 ? 0 : 1;
}
