// The status markers: DrawLed's cell, cursor and colours for every marker and state.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/testing/test_machine.h"
#include "screen/status_panel.h"
#include "tests/screen/screen_probe.h"

namespace {

// Checks DrawLed through the text buffer, the cursor and the current attribute it leaves. Before a
// test the fixture resets the machine and lays down a filled screen with idle markers on top. The
// tests draw on it and compare memory with a copy taken earlier: one covers the pairs of marker
// and state, the other repeats a draw and expects no further change.
constexpr ScreenPlace kAllLeds[] = {kUserInputLed,      kValidationLed,  kPathCreationLed,
                                    kUnpackingFilesLed, kErasingTempLed, kDoneLed};

// DrawLed gets the foreground, with kLedBackground beside it; the attribute is the combined byte
// that must come out.
struct LedState {
  uint8_t foreground;
  uint8_t attribute;
};
constexpr LedState kDrawnStates[] = {{kLedActiveForeground, kLedActiveAttribute},
                                     {kLedDoneForeground, kLedDoneAttribute}};

class StatusPanel : public ::testing::Test {
 protected:
  void SetUp() override { PaintPanel(); }

  static void PaintPanel() {
    TestMachineReset();
    PaintScreen('.', 0x1E);
    // The picture's idle markers.
    for (ScreenPlace led : kAllLeds) {
      CellAt(ThePc.screen, led.column, led.row)[0] = kLedCharacter;
      // A cell is two bytes, the character first and its attribute second.
      CellAt(ThePc.screen, led.column, led.row)[1] = kLedIdleAttribute;
    }
  }
};

TEST_F(StatusPanel, DrawLedWritesOneCellAndLeavesCursorAndColours) {
  for (ScreenPlace led : kAllLeds) {
    for (LedState state : kDrawnStates) {
      PaintPanel();
      ThePc.screen.attribute = 0x71;  // another background and blink clear
      uint8_t before[kTextBufferBytes];
      std::memcpy(before, ThePc.screen.cells, sizeof before);

      DrawLed(led.column, led.row, state.foreground, kLedBackground);

      SCOPED_TRACE(testing::Message() << "marker at " << int(led.column) << "," << int(led.row)
                                      << ", foreground " << int(state.foreground));
      EXPECT_EQ(CharAt(led.column, led.row), kLedCharacter);
      EXPECT_EQ(AttributeAt(led.column, led.row), state.attribute);
      EXPECT_EQ(ThePc.screen.cursorColumn, led.column + 1);
      EXPECT_EQ(ThePc.screen.cursorRow, led.row);
      EXPECT_EQ(ThePc.screen.attribute, state.attribute);
      // Every other cell keeps the picture.
      CellAt(ThePc.screen, led.column, led.row)[1] = kLedIdleAttribute;
      // The drawn cell's attribute was just reset to idle, so what is left to differ is a stray
      // write elsewhere or a changed character.
      EXPECT_EQ(std::memcmp(before, ThePc.screen.cells, sizeof before), 0);
    }
  }
}

TEST_F(StatusPanel, DrawingAMarkerInItsStateAgainChangesNothing) {
  for (LedState state : kDrawnStates) {
    DrawLed(kUnpackingFilesLed.column, kUnpackingFilesLed.row, state.foreground, kLedBackground);
    // The copy is taken after the first draw, so the comparison below sees just what the second
    // draw changed.
    uint8_t once[kTextBufferBytes];
    std::memcpy(once, ThePc.screen.cells, sizeof once);
    uint8_t attribute = ThePc.screen.attribute;
    uint8_t column = ThePc.screen.cursorColumn;

    DrawLed(kUnpackingFilesLed.column, kUnpackingFilesLed.row, state.foreground, kLedBackground);

    EXPECT_EQ(std::memcmp(once, ThePc.screen.cells, sizeof once), 0);
    EXPECT_EQ(ThePc.screen.attribute, attribute);
    EXPECT_EQ(ThePc.screen.cursorColumn, column);
  }
}

}  // namespace
