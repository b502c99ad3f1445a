// The 8.3 name rules.
#include "tools/dos_name.h"

#include <cstring>

namespace {

bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Writing a file of one of these names would reach the device instead.
constexpr const char* kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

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
  for (char c : base + extension)
    if (!IsNameChar(c))
      return Fail(std::string("is not an MS-DOS 8.3 name: it holds the character '") + c + "'");
  for (const char* device : kDeviceNames)
    if (base == device) return Fail("is the MS-DOS device name " + base);
  return upper;
}
