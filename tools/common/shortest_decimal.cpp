// The shortest round-trip decimal, from the standard library's own conversion.
#include "tools/common/shortest_decimal.h"

#include <charconv>

std::string ShortestDecimal(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
