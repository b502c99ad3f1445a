// A place on the text screen, and the saved progress-bar position that startup sets and
// the progress display moves on.
#pragma once

#include <cstdint>

struct ScreenPlace {
  uint8_t column;  // 1..80
  uint8_t row;     // 1..25
};

// The place of the progress bar's next cell; never reset once unpacking has begun.
extern ScreenPlace SavedBarPosition;
