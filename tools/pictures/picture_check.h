// Checks of an installer picture (a 4000-byte screen image): what the installer needs of
// any picture, and the fuller layout that this project's own pictures follow.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What keeps a picture from working with the installer: the six markers (character 254 in
// 04h) with their labels, blank cells wherever the program writes, no blink bit anywhere.
// Empty when the picture is fine.
std::vector<std::string> PictureProblems(std::span<const uint8_t> picture);

// The house layout on top of that: markers followed by a blank 04h cell, labels in 05h,
// the ">" log gutter in 04h, the blank 0Fh areas the program writes into, art of block
// characters in columns 1-35 of rows 1-23 in at least kHouseArtAttributes attributes.
std::vector<std::string> HouseStyleProblems(std::span<const uint8_t> picture);
inline constexpr unsigned kHouseArtAttributes = 30;

// How an idle marker's cell reads in messages: "character 254 in 04h".
std::string MarkerCellText();

// The art characters: code page 437 shades and blocks.
bool IsArtChar(uint8_t ch);
