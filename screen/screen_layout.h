// Where the installer writes on its 80 x 25 picture: every place, span, length, colour,
// attribute and cursor shape, stated once for the screen code, the sequence and the builder's
// pictures.
#pragma once

#include <cstdint>

#include "platform/console.h"

struct ScreenPlace {
  uint8_t column;  // 1..80
  uint8_t row;     // 1..25
};

// The six status markers: code page 437's small filled square, each beside the label the
// picture shows for it (the label starts two columns to its right).
constexpr uint8_t kStatusMarkerCharacter = 254;
struct StatusMarker {
  ScreenPlace place;
  uint8_t labelColumn;
  const char* label;
};
inline constexpr StatusMarker kStatusMarkers[6] = {
    {{40, 10}, 42, "user input"},    {{60, 10}, 62, "validation"},
    {{40, 11}, 42, "path creation"}, {{60, 11}, 62, "unpacking files"},
    {{40, 12}, 42, "erasing temp"},  {{60, 12}, 62, "done!"},
};
constexpr ScreenPlace kUserInputMarker = kStatusMarkers[0].place;
constexpr ScreenPlace kValidationMarker = kStatusMarkers[1].place;
constexpr ScreenPlace kPathCreationMarker = kStatusMarkers[2].place;
constexpr ScreenPlace kUnpackingFilesMarker = kStatusMarkers[3].place;
constexpr ScreenPlace kErasingTempMarker = kStatusMarkers[4].place;
constexpr ScreenPlace kDoneMarker = kStatusMarkers[5].place;

// Colours of the two marker states the program draws; idle comes painted in the picture.
constexpr uint8_t kMarkerActiveForeground = 28;  // light red, blinking
constexpr uint8_t kMarkerDoneForeground = 12;    // light red, steady
constexpr uint8_t kMarkerBackground = 0;
// The attribute bytes each state leaves in the text buffer.
constexpr uint8_t kMarkerIdleAttribute = 0x04;
constexpr uint8_t kMarkerActiveAttribute = 0x8C;
constexpr uint8_t kMarkerDoneAttribute = 0x0C;

// Code page 437's light shade: the destination field's fill and a full cell of the bar.
constexpr uint8_t kLightShade = 176;

// A foreground and a background, as a writer sets them before it writes.
struct Colours {
  uint8_t foreground;
  uint8_t background;
};

// The label row above the field: "destination", later "progress      ". The field's
// erasure and the screen cleared on Esc take the same white on black.
constexpr ScreenPlace kLabelPlace = {38, 7};
constexpr uint8_t kLabelCells = 14;
constexpr Colours kLabelColours = {15, 0};

// A line editor's field: its first cell, its width, and the colours of the fill cells
// behind the text and of the text, all on one background.
struct EditField {
  uint8_t column;
  uint8_t row;
  uint8_t width;
  uint8_t fillColour;
  uint8_t textColour;
  uint8_t background;
  uint8_t fillChar;
};
// The destination field, light shade in grey behind white, on red; the progress bar later
// takes its row.
inline constexpr EditField kDestinationField = {37, 8, 43, 7, 15, 4, kLightShade};
constexpr uint8_t kDestinationFieldWidth = kDestinationField.width;

// The release information, light grey on black in the log's rows.
constexpr Colours kReleaseInformationColours = {7, 0};

// The progress bar: 25 cells of 4 percent each, then "[...%]" with the value's three cells.
constexpr ScreenPlace kBarStart = {43, 8};
constexpr int16_t kBarCells = 25;
constexpr uint8_t kBarReadOutColumn = 69;
constexpr Colours kBarColours = {0, 4};          // the cells, black on red
constexpr Colours kBarFrameColours = {4, 0};     // "[...%]", red on black
constexpr Colours kBarReadOutColours = {12, 0};  // the value, light red on black

// The activity log: five rows of 32 cells, each behind a ">" the picture paints in the
// gutter; the release information is written there before unpacking. A slot keeps a whole
// display line (package/display_line.h) and shows its first 32 characters.
constexpr uint8_t kLogColumn = 47;
constexpr uint8_t kLogFirstRow = 14;
constexpr uint8_t kLogSlots = 5;
constexpr uint8_t kLogLastRow = kLogFirstRow + kLogSlots - 1;
constexpr uint8_t kLogWidth = 32;
constexpr uint8_t kLogGutterColumn = 45;
constexpr Colours kLogColours = {15, 0};

// Cursor shapes by number, as scan lines (a start with bit 5 set hides the cursor).
struct CursorLines {
  uint8_t start;
  uint8_t end;
};
inline constexpr CursorLines kCursorShapes[4] = {{0, 7}, {6, 7}, {32, 0}, {4, 7}};
constexpr uint8_t kCursorBlock = 0;
constexpr uint8_t kCursorUnderline = 1;
constexpr uint8_t kCursorHidden = 2;
