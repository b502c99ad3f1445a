// The default picture and the picture checks: the picture meets what the installer needs
// and the house layout, and each check catches the fault it is there for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/tool_runner.h"
#include "tools/pictures/default_picture.h"
#include "tools/pictures/picture_check.h"

namespace {

using Picture = std::vector<uint8_t>;

// Copies the drawn image into a vector of its own, so a test can change cells or drop a byte
// without affecting the next test.
Picture DefaultPicture() {
  auto image = DrawDefaultPicture();
  return Picture(image.begin(), image.end());
}

// Columns and rows count from 1, as in the checks' messages, and each cell is a character byte
// followed by its attribute. Cell (40,10) is at (9 * 80 + 39) * 2 = 1518, with its attribute at
// 1519. Nothing checks the range: column must be 1 to 80 and row 1 to 25, whose last cell starts
// at 3998.
void SetCell(Picture& p, int column, int row, uint8_t ch, uint8_t attribute) {
  p[((row - 1) * 80 + column - 1) * 2] = ch;
  p[((row - 1) * 80 + column - 1) * 2 + 1] = attribute;
}

// Returns a reference into the picture, so a test can set or OR the attribute and leave the
// character alone. It holds only until the vector changes size.
uint8_t& Attribute(Picture& p, int column, int row) {
  return p[((row - 1) * 80 + column - 1) * 2 + 1];
}

// No problems give an empty string, so comparing with "" both tests for none and prints the
// messages on failure.
std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  return text;
}

TEST(DefaultPictureTest, MeetsTheInstallersNeedsAndTheHouseLayout) {
  Picture picture = DefaultPicture();
  EXPECT_EQ(Joined(PictureProblems(picture)), "");
  EXPECT_EQ(Joined(HouseStyleProblems(picture)), "");
}

TEST(DefaultPictureTest, TheBuildCarriesTheDrawnPicture) {
  // The temporary picture lives until the whole expression ends, so its pointer is valid while the
  // string copies it. The explicit length keeps zero bytes from ending the copy early.
  EXPECT_EQ(TempFolder::ReadFileBytes(DEFAULT_PICTURE),
            std::string(reinterpret_cast<const char*>(DefaultPicture().data()), 4000));
}

// One change to the default picture and what the checks must say about it.
struct Fault {
  const char* what;
  std::function<void(Picture&)> apply;
  const char* problem;  // a part of the message that names it
  bool installerCares;  // false: only the house layout asks for it
};

// The house check must name every fault, including those the installer cares about. The
// installer's check must name its own faults and stay silent on the rest.
TEST(PictureCheckTest, EachFaultIsNamed) {
  const Fault faults[] = {
      {"marker character", [](Picture& p) { SetCell(p, 40, 10, '*', 0x04); },
       "marker \"user input\" at (40,10)", true},
      {"marker attribute", [](Picture& p) { Attribute(p, 60, 12) = 0x0C; },
       "marker \"done!\" at (60,12)", true},
      {"label text", [](Picture& p) { SetCell(p, 65, 10, 'X', 0x05); }, "label \"validation\"",
       true},
      {"art under the prompt", [](Picture& p) { SetCell(p, 45, 7, 219, 0x01); },
       "prompt and progress labels at (45,7)", true},
      {"art at the field's end", [](Picture& p) { SetCell(p, 79, 8, 176, 0x01); },
       "destination field and progress bar at (79,8)", true},
      {"art in a log row", [](Picture& p) { SetCell(p, 78, 16, 'x', 0x0F); },
       "activity log row 3 at (78,16)", true},
      {"blink bit", [](Picture& p) { Attribute(p, 1, 1) |= 0x80; }, "(1,1) has the blink bit",
       true},
      {"label colour", [](Picture& p) { Attribute(p, 42, 11) = 0x07; },
       "label \"path creation\" at (42,11) in 05h", false},
      {"log gutter", [](Picture& p) { SetCell(p, 45, 17, ' ', 0x0F); }, "log gutter at (45,17)",
       false},
      {"blank area colour", [](Picture& p) { Attribute(p, 10, 24) = 0x07; },
       "blank 0Fh area at (10,24)", false},
      {"cell after a marker", [](Picture& p) { SetCell(p, 61, 11, ' ', 0x0F); },
       "after a marker at (61,11)", false},
      {"left label tail", [](Picture& p) { SetCell(p, 59, 12, ' ', 0x0F); },
       "left-hand label at (59,12)", false},
      {"hole in the art", [](Picture& p) { SetCell(p, 5, 5, ' ', 0x0F); }, "left-hand art at (5,5)",
       false},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // Starts from a fresh picture, so each fault is the only one in it.
    Picture picture = DefaultPicture();
    fault.apply(picture);
    std::string house = Joined(HouseStyleProblems(picture));
    std::string installer = Joined(PictureProblems(picture));
    EXPECT_NE(house.find(fault.problem), std::string::npos) << house;
    if (fault.installerCares)
      EXPECT_NE(installer.find(fault.problem), std::string::npos) << installer;
    else
      EXPECT_EQ(installer, "");
  }
}

TEST(PictureCheckTest, OnlyScreenImagesOf4000BytesAreChecked) {
  // One byte short. The exact comparison also requires that the size is the only problem told,
  // with no cell checks on an incomplete image.
  Picture shorter = DefaultPicture();
  shorter.pop_back();
  EXPECT_EQ(Joined(PictureProblems(shorter)), "the picture has 3999 bytes instead of 4000\n");
}

TEST(PictureCheckTest, BlankCellsMayBeSpacesNulsOr255) {
  Picture picture = DefaultPicture();
  // These cells lie in the prompt's row, where the faults above show that art is reported.
  // Characters 0 and 255 must count as blank there.
  SetCell(picture, 50, 7, 0, 0x07);
  SetCell(picture, 51, 7, 255, 0x07);
  EXPECT_EQ(Joined(PictureProblems(picture)), "");
}

}  // namespace
