// The installer's screen as the terminal shows it: PC colours as the terminal's RGB, the
// status markers' states, texts at their places and the picture behind them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

// The 16 text colours of the power-on palette, as the terminal receives them.
Rgb PcColour(int colour);

enum class MarkerState { kIdle, kActive, kDone };

struct Marker {
  const char* label;
  int column;
  int row;
};

constexpr Marker kUserInput{"user input", 40, 10};
constexpr Marker kValidation{"validation", 60, 10};
constexpr Marker kPathCreation{"path creation", 40, 11};
constexpr Marker kUnpackingFiles{"unpacking files", 60, 11};
constexpr Marker kErasingTemp{"erasing temp", 40, 12};
constexpr Marker kDone{"done!", 60, 12};

// The marker's square in the colours of the state: idle red, active blinking light red,
// done steady light red, all on black.
::testing::AssertionResult MarkerIs(const PtyTerminal& term, const Marker& marker,
                                    MarkerState state);

// Each character of text (code page 437 codes) at (column, row) onwards in foreground on
// background, blinking or not.
::testing::AssertionResult TextAt(const PtyTerminal& term, int column, int row,
                                  const std::string& text, int foreground, int background,
                                  bool blink = false);

// A rectangle of cells the program writes, left out when comparing with the picture.
struct CellRange {
  int firstColumn, lastColumn, row;
};

// Every cell outside the ranges shows the picture's cell (4000 bytes, character then
// attribute): its glyph in its colours, steady.
::testing::AssertionResult PictureShown(const PtyTerminal& term,
                                        const std::vector<uint8_t>& picture,
                                        const std::vector<CellRange>& writtenPlaces);

// Every cell of the screen is blank on black; the brightest foreground among them.
bool ScreenBlankOnBlack(const PtyTerminal& term, Rgb& brightestForeground);
