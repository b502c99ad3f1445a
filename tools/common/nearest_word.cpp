// Edits counted as insertions, deletions, changes and swaps of two neighbouring characters,
// the slips a typist makes.
#include "tools/common/nearest_word.h"

#include <algorithm>
#include <cctype>

namespace {

size_t EditDistance(const std::string& a, const std::string& b) {
  // Three rows: a swap looks two characters back.
  std::vector<size_t> before(b.size() + 1), above(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) above[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] =
          std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, above);
    std::swap(above, row);
  }
  return above[b.size()];
}

}  // namespace

std::string NearestWord(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  size_t bestDistance = word.size() < 5 ? 1 : 2;
  for (const std::string& name : names)
    if (size_t d = EditDistance(word, name);
        d <= bestDistance && (best.empty() || d < bestDistance)) {
      best = name;
      bestDistance = d;
    }
  if (!best.empty() || word.size() < 3) return best;
  // "dir" for "directory": a shortening, when it leaves no doubt.
  for (const std::string& name : names)
    if (name.size() > word.size() && name.starts_with(word)) {
      if (!best.empty()) return "";
      best = name;
    }
  return best;
}

std::string NearestLowerCaseWord(const std::string& word, const std::vector<std::string>& names) {
  std::string lower = word;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return NearestWord(lower, names);
}
