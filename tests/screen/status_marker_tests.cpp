// The status markers: DrawStatusMarker's cell, cursor and colours for every marker and state.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing/test_machine.h"
#include "screen/status_marker.h"
#include "tests/screen/screen_probe.h"

namespace {

// Checks what DrawStatusMarker does to the text buffer, the cursor and the current attribute. The
// fixture resets the test machine and paints a known picture with idle markers in it; the tests
// then draw over that picture and compare the buffer with a snapshot. One test runs through the
// pairs of marker and state, the other draws one marker twice in a row per state.
constexpr ScreenPlace kAllMarkers[] = {kUserInputMarker,    kValidationMarker,
                                       kPathCreationMarker, kUnpackingFilesMarker,
                                       kErasingTempMarker,  kDoneMarker};

// The foreground is what the test passes in; the attribute is the whole colour byte it expects in
// the cell and as the screen's current attribute.
struct MarkerState {
  uint8_t foreground;
  uint8_t attribute;
};
constexpr MarkerState kDrawnStates[] = {{kMarkerActiveForeground, kMarkerActiveAttribute},
                                        {kMarkerDoneForeground, kMarkerDoneAttribute}};

class StatusMarker : public ::testing::Test {
 protected:
  void SetUp() override { PaintMarkers(); }

  static void PaintMarkers() {
    TestMachineReset();
    PaintScreen('.', 0x1E);
    // The picture's idle markers.
    for (ScreenPlace marker : kAllMarkers) {
      CellAt(ThePc.screen, marker.column, marker.row)[0] = kStatusMarkerCharacter;
      CellAt(ThePc.screen, marker.column, marker.row)[1] = kMarkerIdleAttribute;
    }
  }
};

TEST_F(StatusMarker, DrawingAMarkerWritesOneCellAndLeavesCursorAndColours) {
  for (ScreenPlace marker : kAllMarkers) {
    for (MarkerState state : kDrawnStates) {
      // The previous pass left its cursor and attribute behind, so each pass starts from a fresh
      // picture.
      PaintMarkers();
      ThePc.screen.attribute = 0x71;  // another background and blink clear
      uint8_t before[kTextBufferBytes];
      std::memcpy(before, ThePc.screen.cells, sizeof before);

      DrawStatusMarker(marker, state.foreground);

      SCOPED_TRACE(testing::Message()
                   << "marker at " << int(marker.column) << "," << int(marker.row)
                   << ", foreground " << int(state.foreground));
      EXPECT_EQ(CharAt(marker.column, marker.row), kStatusMarkerCharacter);
      EXPECT_EQ(AttributeAt(marker.column, marker.row), state.attribute);
      EXPECT_EQ(ThePc.screen.cursorColumn, marker.column + 1);
      EXPECT_EQ(ThePc.screen.cursorRow, marker.row);
      EXPECT_EQ(ThePc.screen.attribute, state.attribute);
      // Every other cell keeps the picture.
      CellAt(ThePc.screen, marker.column, marker.row)[1] = kMarkerIdleAttribute;
      // With the idle attribute put back, the buffer must equal the snapshot byte for byte, so a
      // write to a neighbouring cell would show here.
      EXPECT_EQ(std::memcmp(before, ThePc.screen.cells, sizeof before), 0);
    }
  }
}

TEST_F(StatusMarker, DrawingAMarkerInItsStateAgainChangesNothing) {
  for (MarkerState state : kDrawnStates) {
    // Nothing is repainted between the states, so the second state is drawn over the first.
    DrawStatusMarker(kUnpackingFilesMarker, state.foreground);
    uint8_t once[kTextBufferBytes];
    std::memcpy(once, ThePc.screen.cells, sizeof once);
    uint8_t attribute = ThePc.screen.attribute;
    uint8_t column = ThePc.screen.cursorColumn;

    DrawStatusMarker(kUnpackingFilesMarker, state.foreground);

    EXPECT_EQ(std::memcmp(once, ThePc.screen.cells, sizeof once), 0);
    EXPECT_EQ(ThePc.screen.attribute, attribute);
    EXPECT_EQ(ThePc.screen.cursorColumn, column);
  }
}

}  // namespace
