// Each state continues the one before it, in the installer's own order of writing, so a
// later state covers an earlier one exactly as the installer's texts cover each other.
#include "tools/preview_screen.h"

#include "installer/startup.h"
#include "package/relative_directory.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/pc/machine.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"
#include "screen/progress_display.h"
#include "screen/screen_place.h"
#include "screen/status_panel.h"

namespace {

// Where the installer writes, as its sequence does.
constexpr uint8_t kFieldColumn = 37;
constexpr uint8_t kFieldRow = 8;
constexpr uint8_t kFieldWidth = 43;
constexpr uint8_t kLabelColumn = 38;
constexpr uint8_t kLabelRow = 7;
constexpr uint8_t kInfoColumn = 47;
constexpr uint8_t kCursorUnderline = 1;
constexpr uint8_t kCursorHidden = 2;
constexpr ScreenPlace kBarStart = {43, 8};
// Any destination gives the same display lines: they are relative to it.
constexpr char kDestination[] = "C:\\RELEASE";

void WriteAt(uint8_t column, uint8_t row, TextView text) {
  PlaceCursor(column, row);
  WriteText(text);
}

void Prompt(const std::string& destination) {
  DrawLed(kUserInputLed.column, kUserInputLed.row, kLedActiveForeground, kLedBackground);
  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("destination"));
  SetCursorShape(kCursorUnderline);
  Text field;
  Clear(field);
  for (size_t i = 0; i < destination.size() && i < 253; ++i)
    Append(field, static_cast<uint8_t>(destination[i]));
  // The backend presses Enter as soon as the editor waits: the field stays as drawn.
  EditLine(kFieldColumn, kFieldRow, kFieldWidth, 7, 15, 4, 176, ExitKeysOf(kKeyEnter, kKeyEsc),
           field);
}

void Information(const ReleaseBlock& release) {
  SetCursorShape(kCursorHidden);
  DrawLed(kUserInputLed.column, kUserInputLed.row, kLedDoneForeground, kLedBackground);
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

void AfterInformation() {
  SetForeground(15);
  SetBackground(0);
  WriteAt(kLabelColumn, kLabelRow, Lit("progress      "));
  PlaceCursor(kFieldColumn, kFieldRow);
  for (uint8_t i = 0; i < kFieldWidth; ++i) WriteText(' ');
  DrawLed(kValidationLed.column, kValidationLed.row, kLedDoneForeground, kLedBackground);
}

Text ToText(const std::string& text) {
  Text t;
  Clear(t);
  for (char c : text) Append(t, static_cast<uint8_t>(c));
  return t;
}

// The line the engine builds for entry i, with the directory the entries before it entered.
FixedText<kLogLineLength> DisplayLine(const FileEntry& entry, TextView current) {
  FixedText<kLogLineLength> line;
  Clear(line);
  if (entry.kind == kFileEntry) {
    Append(line, RelativeDirectory(ToText(kDestination), current));
    Append(line, entry.name);
  } else if (entry.kind == kDirectoryEntry) {
    Append(line, entry.name);
    Append(line, static_cast<uint8_t>('\\'));
  }
  return line;
}

// Raises the engine's events for entries 1..done, then starts entry done + 1 if there is one.
void Unpacking(const ReleaseBlock& release, ProgressDisplay& display, int32_t done) {
  SavedBarPosition = kBarStart;
  display.Started();
  std::string current = kDestination;
  for (int32_t i = 1; i <= release.entryCount && i <= done + 1; ++i) {
    const FileEntry& entry = EntryOf(release, i);
    display.EntryStarting(i, DisplayLine(entry, ToText(current)));
    if (i > done) return;
    if (entry.kind == kDirectoryEntry)
      current = std::string(kDestination) + "\\" +
                std::string(reinterpret_cast<const char*>(entry.name.chars), entry.name.length);
    display.EntryDone(i);
  }
}

}  // namespace

TextScreen PreviewScreen(const ReleaseBlock& release, PreviewState state,
                         const std::string& destination) {
  ActiveRelease = &release;
  ResetPc(ThePc);
  ConsoleStart();
  SetCursorShape(kCursorHidden);
  for (unsigned i = 0; i < kTextBufferBytes; ++i) TextBuffer()[i] = release.screenImage[i];
  if (state == PreviewState::kPicture) return ThePc.screen;

  Prompt(destination);
  if (state == PreviewState::kPrompt) return ThePc.screen;

  Information(release);
  if (state == PreviewState::kInfo) return ThePc.screen;

  AfterInformation();
  ProgressDisplay display;
  if (state == PreviewState::kProgress) {
    Unpacking(release, display, release.entryCount / 2);
    return ThePc.screen;
  }
  Unpacking(release, display, release.entryCount);
  display.AllDone();
  display.Finished();
  return ThePc.screen;
}
