// The unpacking directory relative to the destination.
#include "package/relative_directory.h"

namespace {

bool Contains(const Text& haystack, const Text& needle) {
  if (needle.length > haystack.length) return false;
  for (unsigned start = 0; start + needle.length <= haystack.length; ++start) {
    unsigned k = 0;
    while (k < needle.length && haystack.chars[start + k] == needle.chars[k]) ++k;
    if (k == needle.length) return true;
  }
  return false;
}

Text UpperCase(TextView s) {
  Text t;
  Assign(t, s);
  for (uint8_t i = 0; i < t.length; ++i) t.chars[i] = UpCase(t.chars[i]);
  return t;
}

}  // namespace

Text RelativeDirectory(TextView destination, TextView current) {
  Text d = UpperCase(destination);
  Text c = UpperCase(current);
  // Strip the common lead one character at a time, as long as what is left of the
  // destination still occurs in what is left of the current directory.
  while (d.length > 0 && Contains(c, d)) {
    DeleteAt(d, 1);
    DeleteAt(c, 1);
  }
  if (c.length > 0 && c.At(1) == '\\') DeleteAt(c, 1);
  if (c.length > 0) Append(c, static_cast<uint8_t>('\\'));
  return c;
}
