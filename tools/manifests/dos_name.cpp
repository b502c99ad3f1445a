// The 8.3 name rules as the builder reports them; whether a name passes is the installer's
// own table check.
#include "tools/manifests/dos_name.h"

#include <cstdio>

#include "platform/charset/cp437.h"
#include "platform/charset/host_text.h"
#include "release/release_table_check.h"

namespace {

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
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
    std::snprintf(code, sizeof code, "the control character U+%04X", static_cast<unsigned>(cp));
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
  const std::string upper = UpperCase(name);
  // Too long for a text at all; anything shorter gets the check's own reason.
  if (upper.size() > 255)
    return Fail("is not an MS-DOS 8.3 name: it is " + std::to_string(upper.size()) +
                " characters long");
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
      return Fail("is not an MS-DOS 8.3 name: it holds " +
                  ShownCharacter(name, check.position - 1u));
    case NameFault::kDeviceName:
      return Fail("is the MS-DOS device name " + upper.substr(0, upper.find('.')) +
                  ": a file of that name would reach the device, so the installer cannot write it");
  }
  return Fail("is not an MS-DOS 8.3 name");
}

std::string DirectoryEntryHint(std::string_view name) {
  const size_t first = name.find_first_of("/\\");
  if (first == std::string_view::npos) return "";
  const size_t last = name.find_last_of("/\\");
  const std::string folder(name.substr(0, first));
  const std::string file(name.substr(last + 1));
  std::string hint = "\n  (a file goes into a folder after a directory entry: [[entry]] name = \"" +
                     (folder.empty() ? std::string("DOCS") : folder) +
                     "\" kind = \"directory\", then this entry with name = \"" +
                     (file.empty() ? std::string("README.TXT") : file) + "\"";
  if (first != last) hint += "; directories are made only directly under the destination";
  return hint + ")";
}

std::optional<std::string> DosProgramNameProblem(std::string_view fileName) {
  auto name = DosName(fileName);
  if (!name.ok())
    return "the name " + name.error() + ", so DOS cannot start the installer under it";
  // DOS loads a program by its header, so an MZ installer starts as a .COM too.
  const std::string& upper = name.value();
  const auto endsIn = [&](const char* suffix) {
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, suffix) == 0;
  };
  if (!endsIn(".EXE") && !endsIn(".COM"))
    return "the name ends in neither .EXE nor .COM, so DOS does not start the installer under it";
  return std::nullopt;
}
