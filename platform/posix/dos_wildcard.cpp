// DOS find-first name patterns, matched field by field.
#include "platform/posix/dos_wildcard.h"

#include "platform/text.h"

namespace {

struct NameFields {
  std::string name;
  std::string extension;
};

// The last dot splits, so "A.B.C" gives "A.B" and "C"; "README" and "README." both get an empty
// extension.
NameFields SplitName(const std::string& text) {
  size_t dot = text.rfind('.');
  if (dot == std::string::npos) return {text, ""};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool FieldMatches(const std::string& pattern, const std::string& field) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    // Returns before the field's length is looked at, so "*" matches even an empty field, and
    // pattern characters after it are ignored: "A*B" matches "AXC".
    if (p == '*') return true;
    if (p == '?') continue;  // any one character, or none once the field has ended
    if (i >= field.size()) return false;
    if (UpCase(static_cast<uint8_t>(p)) != UpCase(static_cast<uint8_t>(field[i]))) return false;
  }
  return field.size() <= i;
}

}  // namespace

bool HasWildcards(const std::string& pattern) {
  return pattern.find_first_of("?*") != std::string::npos;
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  NameFields p = SplitName(pattern);
  NameFields n = SplitName(name);
  return FieldMatches(p.name, n.name) && FieldMatches(p.extension, n.extension);
}
