// The one printer of what the commands report on the standard error: each failure and
// warning as "mksfx COMMAND: message", shown safely, whatever the command.
#pragma once

#include <string>

#include "tools/common/result.h"

// command as the user typed it after "mksfx" ("picture convert").
void ReportLine(const std::string& command, const std::string& message);
// 0 for a command that succeeded; otherwise its failure reported and kExitFailure.
int ExitCodeAfter(const std::string& command, const Status& status);
// The same for a check that ran: 0 when what it checked passed, kExitFailure when not (its
// problems are reported already) or when it could not run.
int ExitCodeAfter(const std::string& command, const Result<bool>& passed);
