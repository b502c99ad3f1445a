// Tests of the line editor on the test backend: scripted keys, the field's cells and
// attributes, the cursor and its shape, the returned key and the edited text.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/charset/host_text.h"
#include "platform/key_codes.h"
#include "platform/pc/machine.h"
#include "platform/testing/test_machine.h"
#include "screen/exit_key_set.h"
#include "screen/line_editor.h"

namespace {

constexpr uint8_t kF10 = 68;
constexpr uint8_t kF12 = 134;

constexpr uint8_t kFillChar = 176;
constexpr uint8_t kFillAttribute = 0x47;   // 7 on 4
constexpr uint8_t kTextAttribute = 0x4F;   // 15 on 4
constexpr uint8_t kBlankAttribute = 0x07;  // a cell nothing has written since reset

struct FieldLayout {
  uint8_t column;
  uint8_t row;
  uint8_t width;
};
// The destination prompt's field; the colours are the same for every field here.
constexpr FieldLayout kInstallerField{37, 8, 43};
// A short field for texts longer than it.
constexpr FieldLayout kShortField{10, 3, 5};
constexpr FieldLayout kEmptyField{10, 3, 0};

// One step of a script: a key, or something done to the machine between two keys.
struct Step {
  enum class Kind { kKey, kExtendedKey, kAction } kind;
  uint8_t code;
  std::function<void()> action;
};
using Script = std::vector<Step>;

Step Key(uint8_t code) {
  return Step{Step::Kind::kKey, code, nullptr};
}
Step Ext(uint8_t scan) {
  return Step{Step::Kind::kExtendedKey, scan, nullptr};
}
// Puts ch in attribute into a cell, as if something else had drawn there.
Step Poke(uint8_t column, uint8_t row, uint8_t ch, uint8_t attribute) {
  return Step{Step::Kind::kAction, 0, [=] {
                uint8_t* cell = CellAt(ThePc.screen, column, row);
                cell[0] = ch;
                cell[1] = attribute;
              }};
}
Script Typed(const std::string& s) {
  Script keys;
  for (unsigned char ch : s) keys.push_back(Key(ch));
  return keys;
}
Script Repeat(const Step& step, int times) {
  return Script(times, step);
}
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first n characters of a sample text free of the pattern characters of Shown.
std::string Sample(size_t n) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  return letters.substr(0, n);
}

// Cells of one row as a pattern: '_' the fill character in the fill colour, '~' a cell
// never written, any other character that character in the text colour; other cells as
// {character/attribute} in hexadecimal.
std::string Shown(const TextScreen& screen, uint8_t column, uint8_t row, unsigned count) {
  std::string out;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* cell = &screen.cells[((row - 1) * kScreenColumns + (column - 1 + i)) * 2];
    if (cell[0] == kFillChar && cell[1] == kFillAttribute) {
      out += '_';
    } else if (cell[0] == ' ' && cell[1] == kBlankAttribute) {
      out += '~';
    } else if (cell[1] == kTextAttribute && cell[0] > ' ' && cell[0] < 127 && cell[0] != '_' &&
               cell[0] != '~') {
      out += static_cast<char>(cell[0]);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "{%02X/%02X}", cell[0], cell[1]);
      out += buf;
    }
  }
  return out;
}

// How many cells a pattern of Shown stands for.
unsigned CellsIn(const std::string& pattern) {
  unsigned cells = 0;
  for (size_t i = 0; i < pattern.size(); ++i, ++cells)
    if (pattern[i] == '{') i = pattern.find('}', i);
  return cells;
}

// The pattern of a field holding text, padded with fill to width cells.
std::string Field(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, '_');
}
// The installer's field and the cell behind it (column 80).
std::string InstallerRow(const std::string& text) {
  return Field(text, 43) + "~";
}

struct EditOutcome {
  uint8_t exitKey = 0;
  std::string text;
  std::vector<TextScreen> waits;  // the screen at each wait for a key; [0] after entry
  size_t stepsLeft = 0;           // script steps never reached
  bool ranDry = false;            // the script ran out before editing ended
};

// Runs EditLine on field with text initial, feeding the script one key per wait. Should the
// script run out, an extended key holding an exit code ends the edit, so a faulty editor
// fails the test instead of starving the keyboard.
EditOutcome RunEdit(const FieldLayout& field, const ExitKeySet& exitKeys,
                    const std::string& initial, const Script& script) {
  EditOutcome out;
  int rescue = -1;
  for (int code = 0; code < 256 && rescue < 0; ++code)
    if (IsExitKey(exitKeys, static_cast<uint8_t>(code))) rescue = code;

  size_t next = 0;
  int rescues = 0;
  TestSetIdleHook([&] {
    out.waits.push_back(ThePc.screen);
    while (next < script.size()) {
      const Step& step = script[next++];
      switch (step.kind) {
        case Step::Kind::kAction:
          step.action();
          continue;
        case Step::Kind::kKey:
          TestPushKey(step.code);
          return;
        case Step::Kind::kExtendedKey:
          TestPushExtendedKey(step.code);
          return;
      }
    }
    out.ranDry = true;
    if (rescue >= 0 && rescues++ < 3) TestPushExtendedKey(static_cast<uint8_t>(rescue));
  });

  Text text{};
  Assign(text, TextView{reinterpret_cast<const uint8_t*>(initial.data()),
                        static_cast<uint8_t>(initial.size())});
  out.exitKey = EditLine(EditField{field.column, field.row, field.width, 7, 15, 4, kFillChar},
                         exitKeys, text);
  TestSetIdleHook(nullptr);

  out.text = HostString(text);
  out.stepsLeft = script.size() - next;
  return out;
}

const ExitKeySet kEnterEsc = ExitKeysOf(kKeyEnter, kKeyEsc);

struct EditCase {
  const char* name;
  std::string initial;
  Script script;
  uint8_t exitKey;
  std::string text;
  std::string shown;  // the field's row from its first cell, as Shown renders it
  uint8_t cursorColumn;
  ExitKeySet exitKeys = kEnterEsc;
};

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }

  // Each case on a freshly reset machine: the result, the text, the cells, the cursor and
  // the colours left current.
  void CheckCases(const FieldLayout& field, const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(c.name);
      TestMachineReset();
      EditOutcome out = RunEdit(field, c.exitKeys, c.initial, c.script);
      EXPECT_FALSE(out.ranDry);
      EXPECT_EQ(out.stepsLeft, 0u);
      EXPECT_EQ(out.exitKey, c.exitKey);
      EXPECT_EQ(out.text, c.text);
      EXPECT_EQ(Shown(ThePc.screen, field.column, field.row, CellsIn(c.shown)), c.shown);
      EXPECT_EQ(ThePc.screen.cursorColumn, c.cursorColumn);
      EXPECT_EQ(ThePc.screen.cursorRow, field.row);
      EXPECT_EQ(ThePc.screen.attribute, kTextAttribute);
    }
  }
};

TEST_F(LineEditorTest, EditsTheInstallersField) {
  const std::string full = Sample(43);
  const std::string fullBut1 = Sample(42);
  CheckCases(
      kInstallerField,
      {
          {"an empty text shows only fill",
           "",
           {Key(kKeyEnter)},
           kKeyEnter,
           "",
           InstallerRow(""),
           37},
          {"a given text is shown with the cursor behind it",
           "C:\\GAME",
           {Key(kKeyEnter)},
           kKeyEnter,
           "C:\\GAME",
           InstallerRow("C:\\GAME"),
           44},
          {"typing appends", "", Typed("abc") + Script{Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 40},
          {"typing until full puts the cursor behind the field", "",
           Typed(full) + Script{Key(kKeyEnter)}, kKeyEnter, full, InstallerRow(full), 80},
          {"insert mode ignores characters in a full field", full,
           Typed("xyz") + Script{Ext(kKeyHome), Key('q'), Key(kKeyEnter)}, kKeyEnter, full,
           InstallerRow(full), 37},
          {"insert mode inserts at the cursor", "abc",
           Script{Ext(kKeyHome), Ext(kKeyRight), Key('X'), Key(kKeyEnter)}, kKeyEnter, "aXbc",
           InstallerRow("aXbc"), 39},
          {"insert mode fills the field from the middle", fullBut1,
           Script{Ext(kKeyHome), Key('#'), Key(kKeyEnter)}, kKeyEnter, "#" + fullBut1,
           InstallerRow("#" + fullBut1), 38},
          {"overwrite mode replaces at the cursor and appends at the end", "abc",
           Script{Ext(kKeyIns), Ext(kKeyLeft), Key('X'), Key('Y'), Key('Z'), Key(kKeyEnter)},
           kKeyEnter, "abXYZ", InstallerRow("abXYZ"), 42},
          {"overwrite mode replaces positions 1 to width of a full field", full,
           Script{Ext(kKeyIns), Ext(kKeyHome), Key('#'), Key('$'), Ext(kKeyEnd), Ext(kKeyLeft),
                  Key('%'), Key(kKeyEnter)},
           kKeyEnter, "#$" + full.substr(2, 40) + "%",
           InstallerRow("#$" + full.substr(2, 40) + "%"), 80},
          {"overwrite mode ignores position width + 1", full,
           Script{Ext(kKeyIns), Key('#'), Key(kKeyEnter)}, kKeyEnter, full, InstallerRow(full), 80},
          {"Backspace deletes before the cursor", "abcd",
           Script{Ext(kKeyLeft), Key(kKeyBackspace), Key(kKeyEnter)}, kKeyEnter, "abd",
           InstallerRow("abd"), 39},
          {"Backspace at position 1 does nothing", "abc",
           Script{Ext(kKeyHome), Key(kKeyBackspace), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 37},
          {"Left at position 1 does nothing", "abc",
           Script{Ext(kKeyHome), Ext(kKeyLeft), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 37},
          {"Right and End at length + 1 do nothing", "abc",
           Script{Ext(kKeyRight), Ext(kKeyEnd), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 40},
          {"Right moves up to length + 1", "abc",
           Script{Ext(kKeyHome), Ext(kKeyRight), Ext(kKeyRight), Ext(kKeyRight), Ext(kKeyRight),
                  Key(kKeyEnter)},
           kKeyEnter, "abc", InstallerRow("abc"), 40},
          {"Home and End", "abc",
           Script{Ext(kKeyHome), Ext(kKeyEnd), Ext(kKeyLeft), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 39},
          {"Backspace in a full field leaves fill in the last cell", full,
           Script{Key(kKeyBackspace), Key(kKeyEnter)}, kKeyEnter, fullBut1, InstallerRow(fullBut1),
           79},
          {"Del in a full field leaves fill in the last cell", full,
           Script{Ext(kKeyHome), Ext(kKeyDel), Key(kKeyEnter)}, kKeyEnter, full.substr(1),
           InstallerRow(full.substr(1)), 37},
          {"Del deletes under the cursor, which stays", "abcd",
           Script{Ext(kKeyHome), Ext(kKeyRight), Ext(kKeyDel), Ext(kKeyDel), Key(kKeyEnter)},
           kKeyEnter, "ad", InstallerRow("ad"), 38},
          {"Del behind the last character redraws the fill there", "abc",
           Script{Poke(40, 8, '#', kTextAttribute), Ext(kKeyDel), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 40},
          {"Del behind a full field draws nothing", full,
           Script{Poke(79, 8, '#', kTextAttribute), Poke(80, 8, '$', kTextAttribute), Ext(kKeyDel),
                  Key(kKeyEnter)},
           kKeyEnter, full, full.substr(0, 42) + "#$", 80},
          {"Esc returns 27 and keeps the edits", "abc",
           Script{Key(kKeyBackspace), Key('Z'), Key(kKeyEsc)}, kKeyEsc, "abZ", InstallerRow("abZ"),
           40},
          {"extended 13 ends editing", "abc", Script{Key('d'), Ext(kKeyEnter)}, kKeyEnter, "abcd",
           InstallerRow("abcd"), 41},
          {"extended 27 ends editing", "abc", Script{Ext(kKeyEsc)}, kKeyEsc, "abc",
           InstallerRow("abc"), 40},
          {"Up, Down, PgUp, PgDn and function keys are ignored", "abc",
           Script{Ext(kKeyHome), Ext(kKeyUp), Ext(kKeyDown), Ext(kKeyPgUp), Ext(kKeyPgDn),
                  Ext(kKeyF1), Ext(kF10), Ext(kF12), Key(kKeyEnter)},
           kKeyEnter, "abc", InstallerRow("abc"), 37},
          {"control keys outside the exit keys are ignored", "abc",
           Script{Key(kKeyTab), Key(1), Key(10), Key(31), Key(kKeyEnter)}, kKeyEnter, "abc",
           InstallerRow("abc"), 40},
          {"characters 128 to 255 are text", "", Script{Key(128), Key(255), Key(kKeyEnter)},
           kKeyEnter, "\x80\xFF", "{80/4F}{FF/4F}" + InstallerRow("").substr(2), 39},
          {"an exit key's code taken by Left returns it", "abc", Script{Key('d'), Ext(kKeyLeft)},
           kKeyLeft, "abcd", InstallerRow("abcd"), 41, ExitKeysOf(kKeyEnter, kKeyEsc, kKeyLeft)},
          {"exit key 8 leaves Backspace deleting", "abc",
           Script{Key(kKeyBackspace), Key(kKeyEnter)}, kKeyEnter, "ab", InstallerRow("ab"), 39,
           ExitKeysOf(kKeyEnter, kKeyEsc, kKeyBackspace)},
          {"an exit key's code is still text when typed", "abc", Script{Key('K'), Key(kKeyEnter)},
           kKeyEnter, "abcK", InstallerRow("abcK"), 41, ExitKeysOf(kKeyEnter, 'K')},
          {"Del among the exit keys returns before deleting", "abc",
           Script{Ext(kKeyHome), Ext(kKeyDel)}, kKeyDel, "abc", InstallerRow("abc"), 37,
           ExitKeysOf(kKeyEnter, kKeyDel)},
          {"Tab as an exit key", "abc", Script{Key(kKeyTab)}, kKeyTab, "abc", InstallerRow("abc"),
           40, ExitKeysOf(kKeyTab)},
      });
}

// A text longer than the field: drawn past it, never lengthened, overwritten only within it.
TEST_F(LineEditorTest, EditsATextLongerThanTheField) {
  const std::string longText = "ABCDEFGH";  // 8 characters in 5 cells at columns 10..14
  CheckCases(
      kShortField,
      {
          {"drawn in full past the field",
           longText,
           {Key(kKeyEnter)},
           kKeyEnter,
           longText,
           "ABCDEFGH~~",
           18},
          {"insert mode cannot lengthen it", longText,
           Script{Key('x'), Ext(kKeyHome), Key('y'), Key(kKeyEnter)}, kKeyEnter, longText,
           "ABCDEFGH~~", 10},
          {"overwrite acts on positions 1 to width only", longText,
           Script{Ext(kKeyIns), Ext(kKeyHome)} + Typed("vwxyz!") + Script{Key(kKeyEnter)},
           kKeyEnter, "vwxyzFGH", "vwxyzFGH~~", 15},
          {"overwrite at the end does nothing", longText,
           Script{Ext(kKeyIns), Key('x'), Key(kKeyEnter)}, kKeyEnter, longText, "ABCDEFGH~~", 18},
          {"Right moves over the whole text", longText,
           Script{Ext(kKeyHome)} + Repeat(Ext(kKeyRight), 9) + Script{Key(kKeyEnter)}, kKeyEnter,
           longText, "ABCDEFGH~~", 18},
          {"Del at the start", longText, Script{Ext(kKeyHome), Ext(kKeyDel), Key(kKeyEnter)},
           kKeyEnter, "BCDEFGH", "BCDEFGH_~~", 10},
          {"Backspace at the end", longText, Script{Key(kKeyBackspace), Key(kKeyEnter)}, kKeyEnter,
           "ABCDEFG", "ABCDEFG_~~", 17},
          {"Del past the field", longText,
           Script{Ext(kKeyHome)} + Repeat(Ext(kKeyRight), 6) + Script{Ext(kKeyDel), Key(kKeyEnter)},
           kKeyEnter, "ABCDEFH", "ABCDEFH_~~", 16},
          // Position width + 1 lies on a character here: the freed cell is filled all the same.
          {"Del just behind the field", longText,
           Script{Ext(kKeyHome)} + Repeat(Ext(kKeyRight), 5) + Script{Ext(kKeyDel), Key(kKeyEnter)},
           kKeyEnter, "ABCDEGH", "ABCDEGH_~~", 15},
          {"Backspace over the whole text", longText,
           Repeat(Key(kKeyBackspace), 9) + Script{Key(kKeyEnter)}, kKeyEnter, "",
           std::string(8, '_') + "~~", 10},
      });
}

TEST_F(LineEditorTest, WidthZeroDrawsNoFillAndTakesNoCharacter) {
  CheckCases(kEmptyField, {
                              {"empty text", "",
                               Script{Key('a'), Ext(kKeyIns), Key('b'), Ext(kKeyDel),
                                      Key(kKeyBackspace), Key(kKeyEnter)},
                               kKeyEnter, "", "~~~", 10},
                              {"a text is still drawn and edited", "AB",
                               Script{Key('c'), Ext(kKeyHome), Ext(kKeyDel), Key(kKeyEnter)},
                               kKeyEnter, "B", "B_~", 10},
                          });
}

// The mode switch and its cursor shapes, watched at each wait for a key.
TEST_F(LineEditorTest, InsSwitchesModeAndCursorShape) {
  SetCursorLines(2, 5);  // the caller's shape, which the editor leaves alone until Ins
  EditOutcome out = RunEdit(kInstallerField, kEnterEsc, "abc",
                            Script{Ext(kKeyHome), Key('x'), Ext(kKeyIns), Key('y'), Ext(kKeyIns),
                                   Key('z'), Key(kKeyEnter)});
  ASSERT_EQ(out.waits.size(), 7u);
  struct Shape {
    uint8_t start, end;
  };
  const Shape expected[] = {{2, 5}, {2, 5}, {2, 5}, {0, 7}, {0, 7}, {6, 7}, {6, 7}};
  for (size_t i = 0; i < out.waits.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i));
    EXPECT_EQ(out.waits[i].cursorStart, expected[i].start);
    EXPECT_EQ(out.waits[i].cursorEnd, expected[i].end);
  }
  // x inserted, y overwrote a, z inserted again.
  EXPECT_EQ(out.text, "xyzbc");
  EXPECT_EQ(ThePc.screen.cursorStart, 6);
  EXPECT_EQ(ThePc.screen.cursorEnd, 7);
}

// At every wait the cursor stands at column + position - 1 and the field shows the text.
TEST_F(LineEditorTest, CursorFollowsEachKey) {
  EditOutcome out = RunEdit(kInstallerField, kEnterEsc, "",
                            Script{Key('a'), Key('b'), Ext(kKeyLeft), Key('c'), Ext(kKeyHome),
                                   Ext(kKeyDel), Key(kKeyBackspace), Ext(kKeyEnd), Key(kKeyEnter)});
  struct Seen {
    std::string shown;
    uint8_t column;
  };
  const std::vector<Seen> expected = {
      {"", 37},    {"a", 38},  {"ab", 39}, {"ab", 38}, {"acb", 39},
      {"acb", 37}, {"cb", 37}, {"cb", 37}, {"cb", 39},
  };
  ASSERT_EQ(out.waits.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i));
    EXPECT_EQ(Shown(out.waits[i], 37, 8, 44), InstallerRow(expected[i].shown));
    EXPECT_EQ(out.waits[i].cursorColumn, expected[i].column);
    EXPECT_EQ(out.waits[i].cursorRow, 8);
  }
}

// Insert mode and the cursor position are set up anew at each call.
TEST_F(LineEditorTest, KeepsNothingBetweenCalls) {
  EditOutcome first = RunEdit(kInstallerField, kEnterEsc, "abc",
                              Script{Ext(kKeyIns), Ext(kKeyHome), Key(kKeyEnter)});
  ASSERT_EQ(first.exitKey, kKeyEnter);
  EditOutcome second = RunEdit(kInstallerField, kEnterEsc, first.text,
                               Script{Key('d'), Ext(kKeyHome), Key('x'), Key(kKeyEnter)});
  EXPECT_EQ(second.text, "xabcd");
  EXPECT_EQ(Shown(ThePc.screen, 37, 8, 44), InstallerRow("xabcd"));
}

// Only the field's row and the cells the text reaches are written.
TEST_F(LineEditorTest, DrawsNothingOutsideTheField) {
  EditOutcome out = RunEdit(
      kInstallerField, kEnterEsc, "abc",
      Typed("de") + Script{Key(kKeyBackspace), Ext(kKeyHome), Ext(kKeyDel), Key(kKeyEnter)});
  EXPECT_EQ(out.text, "bcd");
  for (uint8_t row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string shown = Shown(ThePc.screen, 1, row, 80);
    EXPECT_EQ(shown, row == 8 ? std::string(36, '~') + InstallerRow("bcd") : std::string(80, '~'));
  }
}

TEST(ExitKeySetTest, HoldsExactlyItsCodes) {
  const ExitKeySet set = ExitKeysOf(0, 7, 8, 13, 128, 255);
  for (int code = 0; code < 256; ++code) {
    const bool member =
        code == 0 || code == 7 || code == 8 || code == 13 || code == 128 || code == 255;
    EXPECT_EQ(IsExitKey(set, static_cast<uint8_t>(code)), member) << code;
  }
  const ExitKeySet none = ExitKeysOf();
  ExitKeySet one{};
  AddExitKey(one, 200);
  for (int code = 0; code < 256; ++code) {
    EXPECT_FALSE(IsExitKey(none, static_cast<uint8_t>(code))) << code;
    EXPECT_EQ(IsExitKey(one, static_cast<uint8_t>(code)), code == 200) << code;
  }
}

}  // namespace
