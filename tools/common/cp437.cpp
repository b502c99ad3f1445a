// The builder's texts between UTF-8 and code page 437.
#include "tools/common/cp437.h"

#include <algorithm>
#include <cstdio>

#include "platform/charset/cp437.h"

namespace {

// Turns text into code page 437 and back, and makes host text fit to show. Utf8ToCp437 is strict
// and gives up at the first character it cannot convert, while the showing functions have no
// failure and put a substitute in its place. Quoted and ShownMessage both build on ShownHostText.
std::string CodeName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

}  // namespace

Result<std::string> Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    if (!NextUtf8CodePoint(utf8, pos, cp)) return Fail("is not valid UTF-8");
    if (cp < 0x20 || cp == 0x7F) return Fail("holds the control character " + CodeName(cp));
    // Codes below 32 are left out: the console treats some of them as controls.
    const int found = Cp437CodeOf(cp);
    if (found < 0x20)
      return Fail("holds " + CodeName(cp) + ", which has no printable code page 437 character");
    out.push_back(static_cast<char>(found));
  }
  return out;
}

std::string ShownHostText(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    char32_t cp = 0;
    // C1 controls are valid UTF-8 but still go to the byte loop below: U+0085, stored as C2 85,
    // comes out as \xC2\x85.
    if (NextUtf8CodePoint(text, pos, cp) && !(cp >= 0x80 && cp < 0xA0)) {
      if (cp < 0x20 || cp == 0x7F)
        AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(cp)));
      else
        out.append(text.substr(start, pos - start));
      continue;
    }
    // Without this step a decoder that did not advance would keep the loop here for ever.
    if (pos == start) pos = start + 1;  // a byte that is no UTF-8
    for (size_t i = start; i < pos; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += code;
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  return "\"" + ShownHostText(text) + "\"";
}

std::string ShownMessage(std::string_view message) {
  std::string out;
  // The bound is inclusive, so text ending in a line break has an empty last piece: "a\n" gives
  // "a", the break, then nothing. With no break left, end is the size and start passes it.
  for (size_t start = 0; start <= message.size();) {
    const size_t end = std::min(message.find('\n', start), message.size());
    out += ShownHostText(message.substr(start, end - start));
    if (end < message.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(c)));
  return out;
}
