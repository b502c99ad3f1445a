// The code page 437 table and the UTF-8 conversion into it.
#include "tools/cp437.h"

#include <cstdio>

#include "platform/charset/cp437.h"

namespace {

// Decodes one UTF-8 character at text[pos], moving pos past it; false when malformed.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& cp) {
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};  // no overlong forms
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t extra = 0;
  if (lead < 0x80)
    extra = 0;
  else if ((lead & 0xE0) == 0xC0)
    extra = 1;
  else if ((lead & 0xF0) == 0xE0)
    extra = 2;
  else if ((lead & 0xF8) == 0xF0)
    extra = 3;
  else
    return false;
  if (text.size() - pos <= extra) return false;
  cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < kSmallest[extra] || cp > 0x10FFFF) return false;
  pos += extra + 1;
  return true;
}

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
    if (!NextCodePoint(utf8, pos, cp)) return Fail("is not valid UTF-8");
    if (cp < 0x20 || cp == 0x7F) return Fail("holds the control character " + CodeName(cp));
    int found = -1;
    // Codes below 32 are left out: the console treats some of them as controls.
    for (int c = 0x20; c < 256 && found < 0; ++c)
      if (Cp437Glyph(static_cast<uint8_t>(c)) == cp) found = c;
    if (found < 0)
      return Fail("holds " + CodeName(cp) + ", which has no printable code page 437 character");
    out.push_back(static_cast<char>(found));
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(c)));
  return out;
}
