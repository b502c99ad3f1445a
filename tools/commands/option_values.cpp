// The set check of an option value, worded as mksfx's other command-line mistakes are.
#include "tools/commands/option_values.h"

#include <algorithm>
#include <cctype>

#include "tools/commands/nearest_word.h"

CLI::Validator OneOf(const std::string& kind, const std::vector<std::string>& values) {
  std::string shown, listed;
  for (const std::string& value : values) {
    shown += (shown.empty() ? "" : ",") + value;
    listed += (listed.empty() ? "" : ", ") + value;
  }
  return CLI::Validator(
      [kind, values, listed](std::string& given) -> std::string {
        if (std::find(values.begin(), values.end(), given) != values.end()) return "";
        // "DOS" is a slip too: the values are all lower case.
        std::string lower = given;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string nearest = NearestWord(lower, values);
        return "'" + given + "' is not a " + kind +
               (nearest.empty() ? "" : "; did you mean '" + nearest + "'?") + " (one of " + listed +
               ")";
      },
      "{" + shown + "}");
}
