// The 8.3 name rules.
#include "tools/dos_name.h"

#include <cstdio>
#include <cstring>

#include "platform/charset/cp437.h"

namespace {

bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Writing a file of one of these names would reach the device instead.
constexpr const char* kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// The character at text[pos] whole, as the user typed it: a UTF-8 character with its code
// point, or a byte that is no UTF-8 by its value.
std::string ShownCharacter(std::string_view text, size_t pos) {
  char32_t cp = 0;
  size_t end = pos;
  char code[32];
  if (!NextUtf8CodePoint(text, end, cp)) {
    std::snprintf(code, sizeof code, "the byte 0x%02X", static_cast<unsigned char>(text[pos]));
    return code;
  }
  std::string shown = "the character '" + std::string(text.substr(pos, end - pos)) + "'";
  if (cp >= 0x80) {
    std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(cp));
    shown += code;
  }
  return shown;
}

}  // namespace

Result<std::string> DosName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  size_t dot = upper.find('.');
  std::string base = upper.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
  if (base.empty()) return Fail("is not an MS-DOS 8.3 name: it has no name part");
  if (base.size() > 8)
    return Fail("is not an MS-DOS 8.3 name: more than 8 characters before the dot");
  if (dot != std::string::npos && extension.empty())
    return Fail("is not an MS-DOS 8.3 name: nothing after the dot");
  if (extension.size() > 3)
    return Fail("is not an MS-DOS 8.3 name: more than 3 characters after the dot");
  for (size_t i = 0; i < upper.size(); ++i)
    if (i != dot && !IsNameChar(upper[i]))
      return Fail("is not an MS-DOS 8.3 name: it holds " + ShownCharacter(name, i));
  for (const char* device : kDeviceNames)
    if (base == device)
      return Fail("is the MS-DOS device name " + base +
                  ": a file of that name would reach the device, so the installer cannot write it");
  return upper;
}
