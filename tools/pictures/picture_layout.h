// What a picture must leave to the installer: beside the status markers and their labels
// (screen/screen_layout.h), the cells the installer writes, which the picture leaves blank.
#pragma once

#include <cstdint>

#include "screen/screen_layout.h"

// A run of cells in one row, columns first..last.
struct PictureSpan {
  uint8_t row;
  uint8_t first;
  uint8_t last;
  const char* what;
};

constexpr uint8_t LastColumn(uint8_t first, uint8_t cells) {
  return static_cast<uint8_t>(first + cells - 1);
}

// Every cell the installer writes besides the markers.
inline constexpr PictureSpan kWrittenSpans[] = {
    {kLabelPlace.row, kLabelPlace.column, LastColumn(kLabelPlace.column, kLabelCells),
     "the prompt and progress labels"},
    {kDestinationField.row, kDestinationField.column,
     LastColumn(kDestinationField.column, kDestinationFieldWidth),
     "the destination field and progress bar"},
    {kLogFirstRow, kLogColumn, LastColumn(kLogColumn, kLogWidth), "activity log row 1"},
    {kLogFirstRow + 1, kLogColumn, LastColumn(kLogColumn, kLogWidth), "activity log row 2"},
    {kLogFirstRow + 2, kLogColumn, LastColumn(kLogColumn, kLogWidth), "activity log row 3"},
    {kLogFirstRow + 3, kLogColumn, LastColumn(kLogColumn, kLogWidth), "activity log row 4"},
    {kLogLastRow, kLogColumn, LastColumn(kLogColumn, kLogWidth), "activity log row 5"},
};
