// A child process of the builder that runs the installer's code: it sends records through a
// pipe, handed on as they arrive, and its standard output (the run-time error report) comes
// back through a second pipe, read at the same time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/common/result.h"

// How the child ended, and what it printed.
struct ChildEnd {
  std::string report;
  int exitCode;
};

// Runs body in a forked child, given the records pipe's end to write to; body ends the
// process itself (through EndProgram or _exit). onRecords gets each piece the pipe carries.
// what names the child in errors ("the installer"): one it could not start, or a signal that
// ended it.
Result<ChildEnd> RunChildProcess(const std::string& what, const std::function<void(int)>& body,
                                 const std::function<void(std::string_view)>& onRecords);

// "WHO stopped with "REPORT"", or with its exit code when it reported nothing.
std::string StoppedWith(const std::string& who, int exitCode, std::string report);
