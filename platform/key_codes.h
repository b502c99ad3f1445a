// Key codes as TakeKey returns them: ordinary keys are one code; an extended key reads as 0
// followed by its BIOS scan code, and is named here by that second code. Beside an ordinary
// key's code the keyboard puts its scan code, which TakeKey does not return.
#pragma once

#include <cstdint>

// Ordinary keys.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;

// Scan codes beside ordinary keys, for whatever stands in for the keyboard.
constexpr uint8_t kScanEsc = 1;
constexpr uint8_t kScanBackspace = 14;
constexpr uint8_t kScanTab = 15;
constexpr uint8_t kScanEnter = 28;
constexpr uint8_t kScanC = 46;
constexpr uint8_t kScanSpace = 57;

// Second codes of extended keys.
constexpr uint8_t kKeyShiftTab = 15;
constexpr uint8_t kKeyF1 = 59;  // to F10 = 68
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyPgUp = 73;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPgDn = 81;
constexpr uint8_t kKeyIns = 82;
constexpr uint8_t kKeyDel = 83;
constexpr uint8_t kKeyF11 = 133;
constexpr uint8_t kKeyF12 = 134;
