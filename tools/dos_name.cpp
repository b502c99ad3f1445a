// The 8.3 name rules as the builder reports them; whether a name passes is the installer's
// own table check.
#include "tools/dos_name.h"

#include "installer/release_table_check.h"

Result<std::string> DosName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper.size() > kEntryNameLength)
    return Fail("is not an MS-DOS 8.3 name: it is longer than " + std::to_string(kEntryNameLength) +
                " characters");
  TextView view{reinterpret_cast<const uint8_t*>(upper.data()), static_cast<uint8_t>(upper.size())};
  const NameCheck check = CheckEntryName(view);
  switch (check.fault) {
    case NameFault::kNone:
      return upper;
    case NameFault::kNoBase:
      return Fail("is not an MS-DOS 8.3 name: it has no name part");
    case NameFault::kLongBase:
      return Fail("is not an MS-DOS 8.3 name: more than 8 characters before the dot");
    case NameFault::kNoExtension:
      return Fail("is not an MS-DOS 8.3 name: nothing after the dot");
    case NameFault::kLongExtension:
      return Fail("is not an MS-DOS 8.3 name: more than 3 characters after the dot");
    case NameFault::kBadCharacter:
      return Fail(std::string("is not an MS-DOS 8.3 name: it holds the character '") +
                  upper[check.position - 1] + "'");
    case NameFault::kDeviceName:
      return Fail("is the MS-DOS device name " + upper.substr(0, upper.find('.')));
  }
  return Fail("is not an MS-DOS 8.3 name");
}
