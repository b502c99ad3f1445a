// The installer's length-prefixed texts and the host's strings, for host code and tests.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

inline std::string HostString(TextView text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// Keeps the first 255 characters, as storing into a text does.
inline Text TextOf(std::string_view s) {
  Text text;
  Clear(text);
  for (char c : s) Append(text, static_cast<uint8_t>(c));
  return text;
}
