// Where the installer writes on its picture: the six status markers with their labels and
// the places of the prompt, the progress bar and the activity log.
#pragma once

#include <cstdint>

struct PictureMarker {
  uint8_t column;
  uint8_t row;
  uint8_t labelColumn;
  const char* label;
};

inline constexpr PictureMarker kPictureMarkers[6] = {
    {40, 10, 42, "user input"},      {60, 10, 62, "validation"},   {40, 11, 42, "path creation"},
    {60, 11, 62, "unpacking files"}, {40, 12, 42, "erasing temp"}, {60, 12, 62, "done!"},
};

inline constexpr uint8_t kMarkerChar = 254;
inline constexpr uint8_t kIdleMarkerAttribute = 0x04;

// A run of cells in one row, columns first..last.
struct PictureSpan {
  uint8_t row;
  uint8_t first;
  uint8_t last;
  const char* what;
};

// Every cell the installer writes besides the markers; the picture must leave them blank.
inline constexpr PictureSpan kWrittenSpans[] = {
    {7, 38, 51, "the prompt and progress labels"},
    {8, 37, 79, "the destination field and progress bar"},
    {14, 47, 78, "activity log row 1"},
    {15, 47, 78, "activity log row 2"},
    {16, 47, 78, "activity log row 3"},
    {17, 47, 78, "activity log row 4"},
    {18, 47, 78, "activity log row 5"},
};

inline constexpr uint8_t kLogGutterColumn = 45;  // ">" in front of each log row, rows 14-18
inline constexpr uint8_t kLogFirstRow = 14;
inline constexpr uint8_t kLogLastRow = 18;

inline unsigned CellIndex(uint8_t column, uint8_t row) {
  return ((row - 1u) * 80u + (column - 1u)) * 2u;
}
