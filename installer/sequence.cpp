// The installer's phases after startup, in their fixed order. Every full change of the
// screen happens between a fade out and a fade in, while the display is dark.
#include "installer/sequence.h"

#include "installer/release_block.h"
#include "installer/startup.h"
#include "package/unpack.h"
#include "platform/console.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"
#include "screen/palette_fader.h"
#include "screen/progress_display.h"
#include "screen/status_panel.h"
#include "screen/wait_any_key.h"

Text DestinationPath = {};

namespace {

// The destination field and the labels above it.
constexpr uint8_t kFieldColumn = 37;
constexpr uint8_t kFieldRow = 8;
constexpr uint8_t kFieldWidth = 43;
constexpr uint8_t kLabelColumn = 38;
constexpr uint8_t kLabelRow = 7;
constexpr uint8_t kInfoColumn = 47;
// The editor's texts must leave room for its 8-bit cursor arithmetic.
constexpr uint8_t kLongestEditableText = 253;

// Cursor shapes of SetCursorShape.
constexpr uint8_t kCursorUnderline = 1;
constexpr uint8_t kCursorHidden = 2;

void ShowPicture() {
  SavePalette();
  FadeOut();
  uint8_t* cells = TextBuffer();
  for (unsigned i = 0; i < kTextBufferBytes; ++i) cells[i] = ActiveRelease->screenImage[i];
  FadeIn();
}

void WriteAt(uint8_t column, uint8_t row, TextView text) {
  PlaceCursor(column, row);
  WriteText(text);
}

[[noreturn]] void Abort() {
  EraseFile(Lit(kTempPackageName));
  SavePalette();
  FadeOut();
  SetForeground(15);
  SetBackground(0);
  ClearScreen();
  FadeIn();
  EndProgram(0);
}

// Edits DestinationPath until it names a directory that exists or could be made.
void AskDestination() {
  const ExitKeySet exitKeys = ExitKeysOf(kKeyEnter, kKeyEsc);
  for (;;) {
    SetCursorShape(kCursorUnderline);
    uint8_t key =
        EditLine(kFieldColumn, kFieldRow, kFieldWidth, 7, 15, 4, 176, exitKeys, DestinationPath);
    if (key == kKeyEsc) Abort();
    SetCursorShape(kCursorHidden);
    DestinationPath = ExpandPath(DestinationPath);
    if (DestinationPath.length > 0 && DestinationPath.At(DestinationPath.length) == '\\')
      --DestinationPath.length;
    if (FindEntry(DestinationPath) == 0) return;
    SetIoChecking(false);
    MakeDirectory(DestinationPath);
    SetIoChecking(true);
    if (TakeIoError() == 0) return;
    // The field shows the expanded text on the next round.
    if (DestinationPath.length > kLongestEditableText)
      DestinationPath.length = kLongestEditableText;
  }
}

void ShowReleaseInformation() {
  DrawLed(kValidationLed.column, kValidationLed.row, kLedActiveForeground, kLedBackground);
  SetForeground(7);
  SetBackground(0);
  const ReleaseBlock& release = *ActiveRelease;
  WriteAt(kInfoColumn, 14, Lit("releaser: "));
  WriteText(ReleaserName(release.releaserField));
  WriteAt(kInfoColumn, 15, Lit("date: "));
  WriteText(release.dateText);
  WriteAt(kInfoColumn, 16, Lit("time: "));
  WriteText(release.timeText);
  WriteAt(kInfoColumn, 18, Lit("hit a key to start unpacking..."));
  WaitAnyKey();

  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("progress      "));
  PlaceCursor(kFieldColumn, kFieldRow);
  for (uint8_t i = 0; i < kFieldWidth; ++i) WriteText(' ');
  DrawLed(kValidationLed.column, kValidationLed.row, kLedDoneForeground, kLedBackground);
}

[[noreturn]] void Finish() {
  SavePalette();
  FadeOut();
  // In the colours the last marker change left: the screen goes black.
  ClearScreen();
  FadeIn();
  Text viewer = DestinationPath;
  Append(viewer, ActiveRelease->viewerName);
  RunProgram(viewer, Lit(""));  // a viewer that is missing or fails changes nothing
  EndProgram(0);
}

}  // namespace

void RunInstallerSequence() {
  ShowPicture();
  DrawLed(kUserInputLed.column, kUserInputLed.row, kLedActiveForeground, kLedBackground);
  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("destination"));

  AskDestination();
  DrawLed(kUserInputLed.column, kUserInputLed.row, kLedDoneForeground, kLedBackground);

  ShowReleaseInformation();

  ProgressDisplay display;
  Unpack(DestinationPath, display);

  Finish();
}
