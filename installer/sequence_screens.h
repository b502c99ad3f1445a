// The texts the installer sequence writes onto its picture, one function per step, so that
// the builder's preview draws them exactly as the installer does.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "release/release_block.h"
#include "screen/screen_layout.h"

// The longest destination text the field can show again: the editor's 8-bit column
// arithmetic needs the field's column plus the text's length to stay within 255.
constexpr uint8_t kLongestDestinationText = 255 - kDestinationField.column;

// "user input" blinking and the "destination" label.
void ShowDestinationPrompt();
// The destination field with the underline cursor; returns the key that ended editing.
uint8_t EditDestination(Text& destination);
// "validation" blinking and the releaser, date, time and key lines.
void ShowReleaseInformation(const ReleaseBlock& release);
// "progress      " over the label, the field erased, "validation" done.
void ShowProgressLabel();
