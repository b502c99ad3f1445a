// Words are separated by blanks; a text in double quotes may hold blanks. A wait applies to
// the key after it; every other key follows at a typing pace.
#include "tools/record/key_script.h"

#include <cctype>
#include <cstdlib>

#include "platform/key_codes.h"
#include "tools/common/cp437.h"

// Reads a key script from left to right into a list of key presses, each with its own delay.
// Texts, the destination and named keys all go through one press step, which uses up the pending
// delay and sets it back to the typing pace; a wait word only replaces that pending delay. The
// first text or word that cannot be read ends the parse with an error, and no keys are returned.
const char kDefaultKeyScript[] = "1s dest 600ms Enter 2s Space 3s Enter";

const char kKeyScriptHelp[] =
    "Key scripts: words separated by blanks. \"TEXT\" types each character; dest types the "
    "--destination text; Enter, Esc, Space, Tab, Backspace, Up, Down, Left, Right, Home, End, "
    "Ins, Del, PgUp, PgDn, F1-F10 press that key; Break is Ctrl-Break; a wait such as 1.5s or "
    "300ms sets how long after the installer starts waiting the next key comes (otherwise "
    "0.12 s, a typing pace); # starts a comment to the end of the line. Default: ";

namespace {

constexpr uint64_t kTypingPaceNs = 120'000'000;
constexpr double kLongestWaitSeconds = 600;

struct NamedKey {
  const char* name;
  uint8_t ascii;
  uint8_t scan;
};

// Names are in lower case because words are lowered before the comparison, and a word must match
// in full. Keys without a character have ascii 0 and are told apart by scan alone; the function
// keys count up from kKeyF1.
constexpr NamedKey kNamedKeys[] = {
    {"enter", kKeyEnter, kScanEnter},
    {"esc", kKeyEsc, kScanEsc},
    {"space", ' ', kScanSpace},
    {"tab", kKeyTab, kScanTab},
    {"backspace", kKeyBackspace, kScanBackspace},
    {"up", 0, kKeyUp},
    {"down", 0, kKeyDown},
    {"left", 0, kKeyLeft},
    {"right", 0, kKeyRight},
    {"home", 0, kKeyHome},
    {"end", 0, kKeyEnd},
    {"ins", 0, kKeyIns},
    {"del", 0, kKeyDel},
    {"pgup", 0, kKeyPgUp},
    {"pgdn", 0, kKeyPgDn},
    {"f1", 0, kKeyF1},
    {"f2", 0, kKeyF1 + 1},
    {"f3", 0, kKeyF1 + 2},
    {"f4", 0, kKeyF1 + 3},
    {"f5", 0, kKeyF1 + 4},
    {"f6", 0, kKeyF1 + 5},
    {"f7", 0, kKeyF1 + 6},
    {"f8", 0, kKeyF1 + 7},
    {"f9", 0, kKeyF1 + 8},
    {"f10", 0, kKeyF1 + 9},
};

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A wait word ("1.5s", "300ms") in nanoseconds, or -1 when the word is none.
long long WaitOf(const std::string& word) {
  double unit;
  size_t digits;
  // Tested before the plain s, which would also match "300ms" and leave "300m" as its number.
  if (word.size() > 2 && word.compare(word.size() - 2, 2, "ms") == 0) {
    unit = 1e6;
    digits = word.size() - 2;
  } else if (word.size() > 1 && word.back() == 's') {
    unit = 1e9;
    digits = word.size() - 1;
  } else {
    return -1;
  }
  const std::string number = word.substr(0, digits);
  // strtod alone would also take signs, exponents, hexadecimal and "inf". The end check below then
  // refuses what is left, such as "1.2.3" or a lone point.
  if (number.find_first_not_of("0123456789.") != std::string::npos) return -1;
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return -1;
  // Tested before the cast, so that a huge number cannot overflow it; exactly 600 s still passes.
  // "1.5s" comes out as 1500000000.
  if (value * unit > kLongestWaitSeconds * 1e9) return -2;
  return static_cast<long long>(value * unit + 0.5);
}

}  // namespace

Result<std::vector<ScriptKey>> ParseKeyScript(std::string_view script,
                                              const std::string& destination) {
  std::vector<ScriptKey> keys;
  // A wait before a text delays only its first character: 1s "ab" gives a after 1 s and b after
  // 0.12 s.
  uint64_t nextDelay = kTypingPaceNs;
  auto press = [&](uint8_t ascii, uint8_t scan, bool isBreak) {
    keys.push_back(ScriptKey{nextDelay, ascii, scan, isBreak});
    nextDelay = kTypingPaceNs;
  };
  auto type = [&](const std::string& utf8, const std::string& word) -> Status {
    // The whole text is converted before its first key is pressed. An empty text presses nothing
    // and leaves a pending wait for the next key.
    auto text = Utf8ToCp437(utf8);
    if (!text.ok()) return Fail("the key script's " + word + ": " + text.error());
    for (char c : text.value()) press(static_cast<uint8_t>(c), 0, false);
    return Ok();
  };
  size_t at = 0;
  while (at < script.size()) {
    const char c = script[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    if (c == '#') {
      while (at < script.size() && script[at] != '\n') ++at;
      continue;
    }
    // There is no escape for a quote inside a text, and a # there is an ordinary character.
    if (c == '"') {
      const size_t close = script.find('"', at + 1);
      if (close == std::string_view::npos)
        return Fail("the key script has a text without its closing \": " +
                    std::string(script.substr(at)));
      const std::string text(script.substr(at + 1, close - at - 1));
      if (auto typed = type(text, "text \"" + text + "\""); !typed.ok()) return typed.failure();
      at = close + 1;
      continue;
    }
    size_t end = at;
    // A quote or # also ends a word, so Enter"x" is a key and then a text. The word holds at least
    // one character, as those cases were handled above, and the loop moves on.
    while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end])) &&
           script[end] != '"' && script[end] != '#')
      ++end;
    const std::string word(script.substr(at, end - at));
    at = end;
    const std::string lower = Lower(word);
    if (lower == "dest") {
      if (auto typed = type(destination, "dest"); !typed.ok()) return typed.failure();
      continue;
    }
    if (lower == "break") {
      press(0, 0, true);
      continue;
    }
    bool named = false;
    for (const NamedKey& key : kNamedKeys)
      if (lower == key.name) {
        press(key.ascii, key.scan, false);
        named = true;
        break;
      }
    if (named) continue;
    const long long wait = WaitOf(lower);
    if (wait == -2)
      return Fail("the key script's wait " + word + " is longer than " +
                  std::to_string(static_cast<int>(kLongestWaitSeconds)) + " s");
    if (wait < 0)
      return Fail("the key script's word \"" + word +
                  "\" is no key, text in quotes or wait (such as 1.5s)");
    // Waits do not add up: of two in a row the later one counts, and one at the end of the script
    // has no effect.
    nextDelay = static_cast<uint64_t>(wait);
  }
  return keys;
}
