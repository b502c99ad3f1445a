// The line editor: the entry drawing, then one key at a time until an exit key.
#include "screen/line_editor.h"

#include "platform/console.h"
#include "platform/key_codes.h"
#include "screen/screen_layout.h"

namespace {

constexpr uint8_t kFirstCharacter = 32;

// What changes while editing.
struct EditState {
  uint8_t position;  // 1..length + 1
  bool insertMode;
};

// Screen column of text position pos; columns stay 8-bit.
uint8_t ColumnOf(const EditField& field, uint8_t pos) {
  return static_cast<uint8_t>(field.column + pos - 1);
}

// The text from the cursor to its end, in the text colour (current while editing).
void RedrawTail(const EditField& field, const Text& text, uint8_t position) {
  PlaceCursor(ColumnOf(field, position), field.row);
  if (position > text.length) return;
  WriteText(
      TextView{text.chars + (position - 1), static_cast<uint8_t>(text.length - position + 1)});
}

// One fill character in the cell just behind the text, which a deletion has freed.
void FillBehindText(const EditField& field, const Text& text) {
  PlaceCursor(static_cast<uint8_t>(field.column + text.length), field.row);
  SetForeground(field.fillColour);
  WriteText(field.fillChar);
  SetForeground(field.textColour);
}

void DrawField(const EditField& field, const Text& text) {
  SetBackground(field.background);
  SetForeground(field.fillColour);
  PlaceCursor(field.column, field.row);
  for (uint8_t i = 0; i < field.width; ++i) WriteText(field.fillChar);
  SetForeground(field.textColour);
  PlaceCursor(field.column, field.row);
  // In full, even past the field's last cell.
  WriteText(text);
}

void Backspace(const EditField& field, Text& text, EditState& state) {
  if (state.position <= 1) return;
  --state.position;
  DeleteAt(text, state.position);
  RedrawTail(field, text, state.position);
  FillBehindText(field, text);
}

void TypeCharacter(const EditField& field, Text& text, EditState& state, uint8_t ch) {
  if (state.insertMode) {
    if (text.length + 1 > field.width) return;
    InsertAt(text, state.position, ch);
    RedrawTail(field, text, state.position);
    // The cell behind the text shows fill already; the step stops short of the last cell.
    if (text.length + 1 < field.width) FillBehindText(field, text);
  } else {
    if (state.position > field.width) return;
    if (state.position <= text.length) {
      text.chars[state.position - 1] = ch;
    } else {
      Append(text, ch);
    }
    RedrawTail(field, text, state.position);
  }
  ++state.position;
}

void DeleteUnderCursor(const EditField& field, Text& text, const EditState& state) {
  const bool deleting = state.position <= text.length;
  if (deleting) DeleteAt(text, state.position);
  RedrawTail(field, text, state.position);
  // Behind a full field the cell lies outside it. A text longer than the field still
  // needs its freed cell filled, or its old last character would stay on the screen.
  if (deleting || state.position != field.width + 1) FillBehindText(field, text);
}

void ToggleInsertMode(EditState& state) {
  state.insertMode = !state.insertMode;
  const CursorLines shape = kCursorShapes[state.insertMode ? kCursorUnderline : kCursorBlock];
  SetCursorLines(shape.start, shape.end);
}

// Handles an extended key's second code c; true when it ends editing.
bool ExtendedKey(const EditField& field, const ExitKeySet& exitKeys, Text& text, EditState& state,
                 uint8_t c) {
  // Comes first, so an exit key takes its key away from editing.
  if (IsExitKey(exitKeys, c)) return true;
  switch (c) {
    case kKeyRight:
      if (state.position <= text.length) ++state.position;
      break;
    case kKeyLeft:
      if (state.position > 1) --state.position;
      break;
    case kKeyHome:
      state.position = 1;
      break;
    case kKeyEnd:
      state.position = static_cast<uint8_t>(text.length + 1);
      break;
    case kKeyIns:
      ToggleInsertMode(state);
      break;
    case kKeyDel:
      DeleteUnderCursor(field, text, state);
      break;
    default:
      break;
  }
  return false;
}

// Handles an ordinary key's code; true when it ends editing.
bool OrdinaryKey(const EditField& field, const ExitKeySet& exitKeys, Text& text, EditState& state,
                 uint8_t code) {
  // Backspace and characters are never exit keys.
  if (code == kKeyBackspace) {
    Backspace(field, text, state);
    return false;
  }
  if (code >= kFirstCharacter) {
    TypeCharacter(field, text, state, code);
    return false;
  }
  return IsExitKey(exitKeys, code);
}

}  // namespace

uint8_t EditLine(const EditField& field, const ExitKeySet& exitKeys, Text& text) {
  EditState state{static_cast<uint8_t>(text.length + 1), true};
  DrawField(field, text);

  for (;;) {
    PlaceCursor(ColumnOf(field, state.position), field.row);
    while (!KeyReady()) {
    }
    uint8_t code = TakeKey();
    if (code == 0) {
      // The second code follows at once.
      uint8_t c = TakeKey();
      if (ExtendedKey(field, exitKeys, text, state, c)) return c;
    } else if (OrdinaryKey(field, exitKeys, text, state, code)) {
      return code;
    }
  }
}
