// The installer's length-prefixed texts and the host's strings, for host code and tests.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

inline std::string HostString(TextView text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// a-z as A-Z, every other byte as it is: names as DOS shows and makes them.
inline std::string UpperCase(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) c = static_cast<char>(UpCase(static_cast<uint8_t>(c)));
  return upper;
}

// Keeps the first 255 characters, as storing into a text does.
inline Text TextOf(std::string_view s) {
  Text text;
  Clear(text);
  for (char c : s) Append(text, static_cast<uint8_t>(c));
  return text;
}
