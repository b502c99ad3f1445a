// The set check of an option value, worded as mksfx's other command-line mistakes are.
#include "tools/commands/option_values.h"

#include <algorithm>

#include "tools/common/nearest_word.h"

// Builds a CLI11 validator that takes a value only when it equals one of the given words exactly,
// and otherwise returns the message to show.
CLI::Validator OneOf(const std::string& kind, const std::vector<std::string>& values) {
  std::string shown, listed;
  for (const std::string& value : values) {
    shown += (shown.empty() ? "" : "|") + value;
    listed += (listed.empty() ? "" : ", ") + value;
  }
  // The lambda captures copies because it outlives the call: the preview command passes a
  // temporary list.
  return CLI::Validator(
      [kind, values, listed](std::string& given) -> std::string {
        // An empty string tells CLI11 that the value passed.
        if (std::find(values.begin(), values.end(), given) != values.end()) return "";
        const std::string nearest = NearestLowerCaseWord(given, values);
        return "'" + given + "' is not a " + kind +
               (nearest.empty() ? "" : "; did you mean '" + nearest + "'?") + " (one of " + listed +
               ")";
      },
      shown);
}
