// Which names DOS's EXEC starts, for the DOS stub and for the builder's check of a viewer.
#include "platform/process.h"

bool IsDosProgramName(TextView path) {
  if (path.length < 4 || path.chars[path.length - 4] != '.') return false;
  char extension[3];
  for (int i = 0; i < 3; ++i) {
    uint8_t c = path.chars[path.length - 3 + i];
    extension[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  auto is = [&](const char* e) {
    return extension[0] == e[0] && extension[1] == e[1] && extension[2] == e[2];
  };
  return is("EXE") || is("COM");
}
