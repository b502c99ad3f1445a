// One line (or a message of several) per report, headed by the command's name.
#include "tools/commands/command_report.h"

#include <algorithm>
#include <cstdio>

#include "tools/commands/command_line.h"
#include "tools/common/cp437.h"

void ReportLine(const std::string& command, const std::string& message) {
  // A message of several problems has one per line, each headed like a report of its own;
  // an indented line goes on with the one above it.
  const std::string shown = ShownMessage(message);
  for (size_t start = 0; start <= shown.size();) {
    const size_t end = std::min(shown.find('\n', start), shown.size());
    const std::string line = shown.substr(start, end - start);
    if (start > 0 && (line.empty() || line.front() == ' '))
      std::fprintf(stderr, "%s\n", line.c_str());
    else
      std::fprintf(stderr, "mksfx %s: %s\n", command.c_str(), line.c_str());
    start = end + 1;
  }
}

int ExitCodeAfter(const std::string& command, const Status& status) {
  if (status.ok()) return 0;
  ReportLine(command, status.error());
  return kExitFailure;
}

int ExitCodeAfter(const std::string& command, const Result<bool>& passed) {
  if (!passed.ok()) return ExitCodeAfter(command, Status(passed.failure()));
  return passed.value() ? 0 : kExitFailure;
}
