// The texts and markers of the installer's phases, at their fixed places on the picture.
#include "installer/sequence_screens.h"

#include "installer/startup.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"
#include "screen/status_panel.h"

namespace {

// The destination field and the labels above it.
constexpr uint8_t kFieldColumn = 37;
static_assert(kFieldColumn + kLongestDestinationText == 255);
constexpr uint8_t kFieldRow = 8;
constexpr uint8_t kFieldWidth = 43;
constexpr uint8_t kLabelColumn = 38;
constexpr uint8_t kLabelRow = 7;
constexpr uint8_t kInfoColumn = 47;

void WriteAt(uint8_t column, uint8_t row, TextView text) {
  PlaceCursor(column, row);
  WriteText(text);
}

}  // namespace

void ShowDestinationPrompt() {
  DrawLed(kUserInputLed.column, kUserInputLed.row, kLedActiveForeground, kLedBackground);
  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("destination"));
}

uint8_t EditDestination(Text& destination) {
  SetCursorShape(kCursorUnderline);
  return EditLine(kFieldColumn, kFieldRow, kFieldWidth, 7, 15, 4, 176,
                  ExitKeysOf(kKeyEnter, kKeyEsc), destination);
}

void ShowReleaseInformation(const ReleaseBlock& release) {
  DrawLed(kValidationLed.column, kValidationLed.row, kLedActiveForeground, kLedBackground);
  SetForeground(7);
  SetBackground(0);
  WriteAt(kInfoColumn, 14, Lit("releaser: "));
  WriteText(ReleaserName(release.releaserField));
  WriteAt(kInfoColumn, 15, Lit("date: "));
  WriteText(release.dateText);
  WriteAt(kInfoColumn, 16, Lit("time: "));
  WriteText(release.timeText);
  WriteAt(kInfoColumn, 18, Lit("hit a key to start unpacking..."));
}

void ShowProgressLabel() {
  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("progress      "));
  PlaceCursor(kFieldColumn, kFieldRow);
  for (uint8_t i = 0; i < kFieldWidth; ++i) WriteText(' ');
  DrawLed(kValidationLed.column, kValidationLed.row, kLedDoneForeground, kLedBackground);
}
