// PadTrunc, IntToText and SetColors.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset/host_text.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "screen/display_text.h"

namespace {

// Borrows the string's bytes and narrows the length to eight bits, so texts here stay within 255
// characters.
TextView View(const std::string& s) {
  return TextView{reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint8_t>(s.size())};
}

TEST(PadTrunc, FillsShortTextsAndCutsLongOnes) {
  struct Case {
    std::string text;
    char fill;
    uint8_t n;
    std::string result;
  };
  // The result has exactly n characters whichever way the text differs: "abc" gains three dots for
  // 6, and "abcdef" loses its tail for 3. The ends of the range of n are covered by 0 and 255.
  const Case cases[] = {
      {"abc", '.', 6, "abc..."},
      {"abcdef", ' ', 3, "abc"},
      {"abc", ' ', 3, "abc"},
      {"", ' ', 4, "    "},
      {"abc", ' ', 0, ""},
      {std::string(40, 'x'), ' ', 32, std::string(32, 'x')},
      {"", '#', 255, std::string(255, '#')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostString(PadTrunc(View(c.text), c.fill, c.n)), c.result)
        << "\"" << c.text << "\" to " << int(c.n);
  }
}

TEST(IntToText, DecimalDigitsWithMinusSign) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // The smallest value is written as a subtraction because 2147483648 does not fit an int literal.
  // Its magnitude has no positive int32_t, so a conversion that simply negates first would
  // overflow.
  const Case cases[] = {
      {0, "0"},
      {8, "8"},
      {64, "64"},
      {100, "100"},
      {-7, "-7"},
      {1000000, "1000000"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostString(IntToText(c.value)), c.text);
}

TEST(SetColors, SetsForegroundThenBackground) {
  TestMachineReset();
  ThePc.screen.attribute = 0x07;
  // 28 is 16 + 12: the 12 becomes the low digit C, and the 16 sets the blink bit, 0x80.
  SetColors(28, 0);
  EXPECT_EQ(ThePc.screen.attribute, 0x8C);
  // The background goes into the high digit, and the blink bit of the call before must be gone.
  SetColors(0, 4);
  EXPECT_EQ(ThePc.screen.attribute, 0x40);
  SetColors(15, 0);
  EXPECT_EQ(ThePc.screen.attribute, 0x0F);
}

}  // namespace
