// The installer's phases after startup, in their fixed order. Every full change of the
// screen happens between a fade out and a fade in, while the display is dark.
#include "installer/sequence.h"

#include "installer/sequence_screens.h"
#include "installer/startup.h"
#include "package/unpack.h"
#include "platform/console.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "release/bar_step.h"
#include "release/release_block.h"
#include "screen/display_text.h"
#include "screen/palette_fader.h"
#include "screen/progress_display.h"
#include "screen/screen_layout.h"
#include "screen/status_marker.h"
#include "screen/wait_any_key.h"

namespace {

// The destination as edited at the prompt, then replaced by its expanded form.
Text Destination = {};

void ShowPicture(const ReleaseBlock& release) {
  SavePalette();
  FadeOut();
  uint8_t* cells = TextBuffer();
  for (unsigned i = 0; i < kTextBufferBytes; ++i) cells[i] = release.screenImage[i];
  FadeIn();
}

[[noreturn]] void Abort() {
  EraseFile(Lit(kTempPackageName));
  ReleaseScratchFile(Lit(kTempPackageName));
  SavePalette();
  FadeOut();
  SetColors(kLabelColours);
  ClearScreen();
  FadeIn();
  EndProgram(0);
}

// The viewer's path is the destination and the viewer's name: one that a text cannot hold
// whole would start another file, so such a destination is one that cannot be made.
bool ViewerPathFits(const ReleaseBlock& release) {
  return Destination.length + release.viewerName.length <= Text::kCapacity;
}

// Edits Destination until it names a directory that exists or could be made.
void AskDestination(const ReleaseBlock& release) {
  for (;;) {
    if (EditDestination(Destination) == kKeyEsc) Abort();
    SetCursorShape(kCursorHidden);
    Destination = ExpandPath(Destination);
    if (Destination.length > 0 && Destination.At(Destination.length) == '\\') --Destination.length;
    if (!ViewerPathFits(release)) {
      // As for a destination that cannot be made; the field shows what it can.
      if (Destination.length > kLongestDestinationText)
        Destination.length = kLongestDestinationText;
      continue;
    }
    if (FindEntry(Destination) == 0) return;
    SetIoChecking(false);
    MakeDirectory(Destination);
    SetIoChecking(true);
    if (TakeIoError() == 0) return;
    // The field shows the expanded text on the next round.
    if (Destination.length > kLongestDestinationText) Destination.length = kLongestDestinationText;
  }
}

void AskToStart(const ReleaseBlock& release) {
  ShowReleaseInformation(release);
  WaitAnyKey();
  ShowProgressLabel();
}

[[noreturn]] void Finish(const ReleaseBlock& release) {
  SavePalette();
  FadeOut();
  // In the colours the last marker change left: the screen goes black.
  ClearScreen();
  FadeIn();
  Text viewer = Destination;
  Append(viewer, release.viewerName);
  RunProgram(viewer, Lit(""));  // a viewer that is missing or fails changes nothing
  EndProgram(0);
}

}  // namespace

void RunInstallerSequence(const ReleaseBlock& release) {
  ShowPicture(release);
  ShowDestinationPrompt();

  AskDestination(release);
  DrawStatusMarker(kUserInputMarker, kMarkerDoneForeground);

  AskToStart(release);

  ProgressDisplay display(BarStepCells(release.barStep));
  Unpack(release, Destination, display);
  WaitAnyKey();  // the log asks for it: "press any key to exit"

  Finish(release);
}
