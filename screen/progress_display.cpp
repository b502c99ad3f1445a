// The progress display's responses to the unpacking events, on fixed places of the picture.
#include "screen/progress_display.h"

#include "installer/release_block.h"
#include "platform/console.h"
#include "screen/bar_step.h"
#include "screen/display_text.h"
#include "screen/screen_place.h"
#include "screen/status_panel.h"

namespace {

constexpr uint8_t kBarColumn = 43;
constexpr uint8_t kBarRow = 8;
constexpr int16_t kBarCells = 25;  // 4 percent each
constexpr uint8_t kBarCell = 176;  // code page 437 light shade
constexpr uint8_t kReadOutColumn = 69;
constexpr uint8_t kLogColumn = 47;
constexpr uint8_t kLogFirstRow = 14;
constexpr uint8_t kLogWidth = 32;

void SetBarColors() {
  SetColors(0, 4);
}

void WriteBarCell() {
  WriteText(kBarCell);
}

// The value inside "[...%]", right-aligned over its dots.
void WriteReadOut(TextView digits) {
  PlaceCursor(kReadOutColumn, kBarRow);
  SetColors(12, 0);
  NumberText readOut;
  Assign(readOut, digits);
  if (readOut.length == 1) {
    InsertAt(readOut, 1, '.');
    InsertAt(readOut, 1, '.');
  }
  if (readOut.length == 2) InsertAt(readOut, 1, '.');
  WriteText(readOut);
}

void DrawLog(const ActivityLog& log) {
  for (uint8_t k = 1; k <= kLogSlots; ++k) {
    PlaceCursor(kLogColumn, static_cast<uint8_t>(kLogFirstRow + k - 1));
    SetColors(15, 0);
    WriteText(PadTrunc(log.slots[k - 1], ' ', kLogWidth));
  }
}

// Slots 2..5 move up one; slot 5 is left empty.
void ScrollLog(ActivityLog& log) {
  for (uint8_t k = 1; k < kLogSlots; ++k) log.slots[k - 1] = log.slots[k];
  Clear(log.slots[kLogSlots - 1]);
}

void DrawMarker(ScreenPlace marker, uint8_t foreground) {
  DrawLed(marker.column, marker.row, foreground, kLedBackground);
}

}  // namespace

void ProgressDisplay::Started() {
  bar.cells = 0;
  bar.step = BarStepCells(ActiveRelease->barStep);
  DrawMarker(kPathCreationLed, kLedActiveForeground);
  DrawMarker(kUnpackingFilesLed, kLedActiveForeground);

  PlaceCursor(kBarColumn, kBarRow);
  SetBarColors();
  for (int16_t c = 0; c < kBarCells; ++c) WriteText(' ');
  SetColors(4, 0);
  WriteText(Lit("[...%]"));

  for (LogLine& slot : log.slots) Clear(slot);
  log.currentSlot = 1;
}

void ProgressDisplay::EntryStarting(int32_t, TextView line) {
  Assign(log.slots[log.currentSlot - 1], line);
  DrawLog(log);
  ++log.currentSlot;
  // The screen shows the scroll only when the log is drawn next.
  if (log.currentSlot > kLogSlots) {
    ScrollLog(log);
    log.currentSlot = kLogSlots;
  }
}

void ProgressDisplay::EntryDone(int32_t i) {
  PlaceCursor(SavedBarPosition.column, SavedBarPosition.row);
  SetBarColors();
  for (int16_t c = 0; c < bar.step; ++c) {
    WriteBarCell();
    ++bar.cells;
  }
  SavedBarPosition = {CursorColumn(), CursorRow()};
  WriteReadOut(IntToText(bar.step * i * 4));
}

void ProgressDisplay::AllDone() {
  PlaceCursor(SavedBarPosition.column, SavedBarPosition.row);
  SetBarColors();
  for (int16_t c = bar.cells; c < kBarCells; ++c) WriteBarCell();
  WriteReadOut(Lit("100"));

  ScrollLog(log);
  Assign(log.slots[kLogSlots - 1], Lit("done!  press any key to exit! "));
  log.currentSlot = kLogSlots;
  DrawLog(log);

  DrawMarker(kErasingTempLed, kLedDoneForeground);
}

void ProgressDisplay::Finished() {
  DrawMarker(kPathCreationLed, kLedDoneForeground);
  DrawMarker(kUnpackingFilesLed, kLedDoneForeground);
  DrawMarker(kDoneLed, kLedActiveForeground);
}
