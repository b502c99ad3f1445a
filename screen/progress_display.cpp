// The progress display's responses to the unpacking events, on fixed places of the picture.
#include "screen/progress_display.h"

#include "platform/console.h"
#include "screen/display_text.h"
#include "screen/screen_layout.h"
#include "screen/status_marker.h"

namespace {

void WriteBarCell() {
  WriteText(kLightShade);
}

// The value inside "[...%]", right-aligned over its dots.
void WriteReadOut(TextView digits) {
  // The cursor and colours are set here, so a caller that is midway through the bar must save its
  // own position first.
  PlaceCursor(kBarReadOutColumn, kBarStart.row);
  SetColors(kBarReadOutColours);
  NumberText readOut;
  Assign(readOut, digits);
  // A one-digit value gets two dots in front, "8" becoming "..8", and is then too long for the
  // next test. "48" gets one dot and "100" none, so all three cells are overwritten.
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
    SetColors(kLogColours);
    // Padding to the full width wipes what a longer line left on the row.
    WriteText(PadTrunc(log.slots[k - 1], ' ', kLogWidth));
  }
}

// Slots 2..5 move up one; slot 5 is left empty.
void ScrollLog(ActivityLog& log) {
  // Ascending order matters: each slot is copied down before it is overwritten.
  for (uint8_t k = 1; k < kLogSlots; ++k) log.slots[k - 1] = log.slots[k];
  Clear(log.slots[kLogSlots - 1]);
}

}  // namespace

void ProgressDisplay::Started() {
  bar.cells = 0;
  bar.step = cellsPerEntry;
  DrawStatusMarker(kPathCreationMarker, kMarkerActiveForeground);
  DrawStatusMarker(kUnpackingFilesMarker, kMarkerActiveForeground);

  PlaceCursor(kBarStart.column, kBarStart.row);
  SetColors(kBarColours);
  // These 25 blanks end at column 67, so the frame's bracket lands on 68 and its dots on 69 to 71,
  // where WriteReadOut writes.
  for (int16_t c = 0; c < kBarCells; ++c) WriteText(' ');
  SetColors(kBarFrameColours);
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
  PlaceCursor(bar.next.column, bar.next.row);
  SetColors(kBarColours);
  for (int16_t c = 0; c < bar.step; ++c) {
    WriteBarCell();
    ++bar.cells;
  }
  // Saved before the read-out moves the cursor; the next entry's cells continue from here.
  bar.next = {CursorColumn(), CursorRow()};
  // Each cell is 4 percent: step 4 at i = 3 gives 48.
  WriteReadOut(IntToText(bar.step * i * 4));
}

void ProgressDisplay::AllDone() {
  PlaceCursor(bar.next.column, bar.next.row);
  SetColors(kBarColours);
  // Fills what the entries left: six entries of step 4 write 24 cells, leaving one.
  for (int16_t c = bar.cells; c < kBarCells; ++c) WriteBarCell();
  WriteReadOut(Lit("100"));

  // After five or more entries slot 5 is already empty, so this second scroll leaves a blank row
  // above the closing line.
  ScrollLog(log);
  Assign(log.slots[kLogSlots - 1], Lit("done!  press any key to exit! "));
  log.currentSlot = kLogSlots;
  DrawLog(log);

  DrawStatusMarker(kErasingTempMarker, kMarkerDoneForeground);
}

void ProgressDisplay::Finished() {
  DrawStatusMarker(kPathCreationMarker, kMarkerDoneForeground);
  DrawStatusMarker(kUnpackingFilesMarker, kMarkerDoneForeground);
  DrawStatusMarker(kDoneMarker, kMarkerActiveForeground);
}
