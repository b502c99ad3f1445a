// Each state continues the one before it, in the installer's own order of writing, so a
// later state covers an earlier one exactly as the installer's texts cover each other.
#include "tools/engine/preview_screen.h"

#include "installer/sequence_screens.h"
#include "installer/startup.h"
#include "package/display_line.h"
#include "platform/charset/host_text.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/pc/machine.h"
#include "release/bar_step.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"
#include "screen/progress_display.h"
#include "screen/screen_layout.h"
#include "screen/status_marker.h"

namespace {

// Any destination gives the same display lines: they are relative to it.
constexpr char kDestination[] = "C:\\RELEASE";

// The screen as the editor leaves it: the backend presses Enter as soon as it waits.
void Prompt(const std::string& destination) {
  ShowDestinationPrompt();
  Text field;
  Clear(field);
  for (size_t i = 0; i < destination.size() && i < 253; ++i)
    Append(field, static_cast<uint8_t>(destination[i]));
  EditDestination(field);
}

void Information(const ReleaseBlock& release) {
  SetCursorShape(kCursorHidden);
  DrawStatusMarker(kUserInputMarker, kMarkerDoneForeground);
  ShowReleaseInformation(release);
}

// Raises the engine's events for entries 1..done, then starts entry done + 1 if there is one.
void Unpacking(const ReleaseBlock& release, ProgressDisplay& display, int32_t done) {
  display.Started();
  std::string current = kDestination;
  for (int32_t i = 1; i <= release.entryCount && i <= done + 1; ++i) {
    const FileEntry& entry = EntryOf(release, i);
    display.EntryStarting(i, DisplayLineOf(entry, TextOf(kDestination), TextOf(current)));
    if (i > done) return;
    if (entry.kind == kDirectoryEntry)
      current = std::string(kDestination) + "\\" + HostString(entry.name);
    display.EntryDone(i);
  }
}

}  // namespace

TextScreen PreviewScreen(const ReleaseBlock& release, PreviewState state,
                         const std::string& destination) {
  ResetPc(ThePc);
  ConsoleStart();
  SetCursorShape(kCursorHidden);
  for (unsigned i = 0; i < kTextBufferBytes; ++i) TextBuffer()[i] = release.screenImage[i];
  if (state == PreviewState::kPicture) return ThePc.screen;

  Prompt(destination);
  if (state == PreviewState::kPrompt) return ThePc.screen;

  Information(release);
  if (state == PreviewState::kInfo) return ThePc.screen;

  ShowProgressLabel();
  ProgressDisplay display(BarStepCells(release.barStep));
  if (state == PreviewState::kProgress) {
    Unpacking(release, display, release.entryCount / 2);
    return ThePc.screen;
  }
  Unpacking(release, display, release.entryCount);
  display.AllDone();
  display.Finished();
  return ThePc.screen;
}
