// The bar step against the host's own "%.10f" formatting, cut at the point.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "release/bar_step.h"

namespace {

// The step as its definition gives it: the text with ten decimals, cut at the point, read as a
// signed integer; held to the 16-bit range.
int16_t StepThroughPrintf(double v) {
  std::vector<char> text(400);
  std::snprintf(text.data(), text.size(), "%.10f", v);
  char* point = std::strchr(text.data(), '.');
  if (point != nullptr) *point = 0;
  errno = 0;
  long long whole = std::strtoll(text.data(), nullptr, 10);
  if (whole > INT16_MAX) return INT16_MAX;
  if (whole < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(whole);
}

TEST(BarStepCells, NamedValues) {
  struct Case {
    double barStep;
    int16_t step;
  };
  const Case cases[] = {
      {4.0, 4},
      {3.99999999999, 4},
      {4.9, 4},
      {0.5, 0},
      {-0.5, 0},
      {-4.9, -4},
      {0.0, 0},
      {-0.0, 0},
      {0.99999999996, 1},
      {0.99999999994, 0},
      {-3.99999999999, -4},
      {25.0, 25},
      {1.0, 1},
      {32767.0, 32767},
      {32768.0, 32767},
      {1e300, 32767},
      {-32768.0, -32768},
      {-40000.0, -32768},
      {-1e300, -32768},
      {5e-324, 0},
      {1e-20, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BarStepCells(c.barStep), c.step) << "BarStep " << c.barStep;
    EXPECT_EQ(BarStepCells(c.barStep), StepThroughPrintf(c.barStep)) << "BarStep " << c.barStep;
  }
}

TEST(BarStepCells, NotANumberAndInfinitiesGiveZero) {
  EXPECT_EQ(BarStepCells(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(BarStepCells(-std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(BarStepCells(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(BarStepCells(-std::numeric_limits<double>::infinity()), 0);
}

// Where the tenth decimal carries into the whole part: the doubles a few units of the last
// place either side of n - 0.5e-10, for whole parts from the smallest to the 16-bit limit.
TEST(BarStepCells, MatchesPrintfAtTheRoundingEdge) {
  const double wholes[] = {1, 2, 3, 4, 5, 7, 8, 16, 25, 100, 1000, 4096, 32767};
  for (double n : wholes) {
    for (double sign : {1.0, -1.0}) {
      double edge = sign * (n - 0.5e-10);
      double below = edge;
      double above = edge;
      for (int ulps = 0; ulps < 40; ++ulps) {
        ASSERT_EQ(BarStepCells(below), StepThroughPrintf(below)) << std::hexfloat << below;
        ASSERT_EQ(BarStepCells(above), StepThroughPrintf(above)) << std::hexfloat << above;
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, sign * 1e9);
      }
    }
  }
}

TEST(BarStepCells, MatchesPrintfOnASweep) {
  std::mt19937_64 random(20250101);
  std::uniform_real_distribution<double> wide(-70000.0, 70000.0);
  std::uniform_real_distribution<double> narrow(-30.0, 30.0);
  std::uniform_int_distribution<int> whole(-30, 30);
  std::uniform_real_distribution<double> nearEdge(0.0, 1e-9);
  for (int i = 0; i < 20000; ++i) {
    double values[] = {wide(random), narrow(random), whole(random) - nearEdge(random),
                       whole(random) + nearEdge(random)};
    for (double v : values) ASSERT_EQ(BarStepCells(v), StepThroughPrintf(v)) << std::hexfloat << v;
  }
}

}  // namespace
