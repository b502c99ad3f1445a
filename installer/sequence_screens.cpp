// The texts and markers of the installer's phases, at their fixed places on the picture.
#include "installer/sequence_screens.h"

#include "installer/startup.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "screen/display_text.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"
#include "screen/status_marker.h"

namespace {

void WriteAt(uint8_t column, uint8_t row, TextView text) {
  PlaceCursor(column, row);
  WriteText(text);
}

}  // namespace

// The marker is drawn before the colours are set because drawing a marker changes the current
// colours; the label would otherwise take the marker's.
void ShowDestinationPrompt() {
  DrawStatusMarker(kUserInputMarker, kMarkerActiveForeground);
  SetColors(kLabelColours);
  WriteAt(kLabelPlace.column, kLabelPlace.row, Lit("destination"));
}

uint8_t EditDestination(Text& destination) {
  // Set on every call, since the caller hides the cursor after each edit and may come back for
  // another round.
  SetCursorShape(kCursorUnderline);
  return EditLine(kDestinationField, ExitKeysOf(kKeyEnter, kKeyEsc), destination);
}

void ShowReleaseInformation(const ReleaseBlock& release) {
  DrawStatusMarker(kValidationMarker, kMarkerActiveForeground);
  SetColors(kReleaseInformationColours);
  WriteAt(kLogColumn, kLogFirstRow, Lit("releaser: "));
  WriteText(ReleaserName(release.releaserField));
  WriteAt(kLogColumn, kLogFirstRow + 1, Lit("date: "));
  WriteText(release.dateText);
  WriteAt(kLogColumn, kLogFirstRow + 2, Lit("time: "));
  WriteText(release.timeText);
  WriteAt(kLogColumn, kLogLastRow, Lit("hit a key to start unpacking..."));
}

void ShowProgressLabel() {
  SetColors(kLabelColours);
  // The trailing spaces overwrite the old label: "destination" has 11 characters, "progress" with
  // its six spaces 14, so no letter of it stays behind.
  WriteAt(kLabelPlace.column, kLabelPlace.row, Lit("progress      "));
  PlaceCursor(kDestinationField.column, kDestinationField.row);
  // Blanks only the field on the screen, in the label colours set above; the destination text
  // itself is kept by the caller.
  for (uint8_t i = 0; i < kDestinationFieldWidth; ++i) WriteText(' ');
  DrawStatusMarker(kValidationMarker, kMarkerDoneForeground);
}
