// One line (or a message of several) per report, headed by the command's name.
#include "tools/commands/command_report.h"

#include <cstdio>

#include "tools/commands/command_line.h"
#include "tools/common/cp437.h"

void ReportLine(const std::string& command, const std::string& message) {
  // A message of several problems has one per line, each headed like a report of its own.
  const Failure headed = HeadEach(Failure{ShownMessage(message)}, "mksfx " + command + ": ");
  std::fprintf(stderr, "%s\n", headed.message.c_str());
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
