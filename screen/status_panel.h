// The six status markers beside their labels in the picture, their states, and DrawLed,
// which draws one of them.
#pragma once

#include <cstdint>

#include "screen/screen_place.h"

// Code page 437's small filled square.
constexpr uint8_t kLedCharacter = 254;

// Each marker is named by the label the picture shows beside it.
constexpr ScreenPlace kUserInputLed = {40, 10};
constexpr ScreenPlace kValidationLed = {60, 10};
constexpr ScreenPlace kPathCreationLed = {40, 11};
constexpr ScreenPlace kUnpackingFilesLed = {60, 11};
constexpr ScreenPlace kErasingTempLed = {40, 12};
constexpr ScreenPlace kDoneLed = {60, 12};

// Colours of the two states the program draws; idle comes painted in the picture.
constexpr uint8_t kLedActiveForeground = 28;  // light red, blinking
constexpr uint8_t kLedDoneForeground = 12;    // light red, steady
constexpr uint8_t kLedBackground = 0;

// The attribute bytes each state leaves in the text buffer.
constexpr uint8_t kLedIdleAttribute = 0x04;
constexpr uint8_t kLedActiveAttribute = 0x8C;
constexpr uint8_t kLedDoneAttribute = 0x0C;

// Draws the marker at (column, row) in the given colours. Leaves the cursor one cell to its
// right and the marker's colours current.
void DrawLed(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background);
