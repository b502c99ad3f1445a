// Path expansion: drive, current directory, upper case, "." and ".." resolved by name.
#include <string>
#include <vector>

#include "platform/directories.h"

namespace {

// The directory of drive, from its root and ending in "\". Only C: has a current
// directory; any other drive is taken at its root.
std::string DirectoryOfDrive(char drive) {
  if (drive != 'C') return std::string(1, drive) + ":\\";
  Text current = CurrentDirectory();
  std::string text(reinterpret_cast<const char*>(current.chars), current.length);
  if (text.empty() || text.back() != '\\') text += '\\';
  return text;
}

}  // namespace

Text ExpandPath(TextView path) {
  std::string given(reinterpret_cast<const char*>(path.chars), path.length);
  for (char& ch : given) {
    if (ch == '/') ch = '\\';
    ch = static_cast<char>(UpCase(static_cast<uint8_t>(ch)));
  }
  char drive = 'C';
  if (given.size() >= 2 && given[1] == ':') {
    drive = given[0];
    given.erase(0, 2);
  }
  if (given.empty() || given[0] != '\\') {
    std::string directory = DirectoryOfDrive(drive);
    for (char& ch : directory) ch = static_cast<char>(UpCase(static_cast<uint8_t>(ch)));
    given = directory.substr(2) + given;
  }

  // Components after the leading "\"; an empty last one keeps a trailing "\".
  std::vector<std::string> kept;
  std::string component;
  for (size_t i = 1; i <= given.size(); ++i) {
    if (i < given.size() && given[i] != '\\') {
      component += given[i];
      continue;
    }
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();  // never above the root
    } else if (component != ".") {
      kept.push_back(component);
    }
    component.clear();
  }

  std::string expanded = std::string(1, drive) + ":";
  for (const std::string& part : kept) expanded += "\\" + part;
  if (expanded.back() == ':') expanded += '\\';

  Text result;
  Assign(result, TextView{reinterpret_cast<const uint8_t*>(expanded.data()),
                          static_cast<uint8_t>(expanded.size() < 255 ? expanded.size() : 255)});
  return result;
}
