// I/O checking: every checked file or directory operation either succeeds or ends the
// program with the run-time error report; with checking off its code is kept instead.
#pragma once

#include <cstdint>

// Where a failing call stands in the source; the report names it as file:line.
struct CallSite {
  const char* file;
  uint32_t line;
  static constexpr CallSite Here(const char* file = __builtin_FILE(),
                                 uint32_t line = __builtin_LINE()) {
    return CallSite{file, line};
  }
};

// DOS codes the operations report.
enum IoCode : uint16_t {
  kIoOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,  // the decoder's window could not be had
  kInvalidFormat = 11,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kShortRead = 100,
  kShortWrite = 101,
  kFileNotOpen = 103,
  kNotOpenForInput = 104,
  kNotOpenForOutput = 105,
  kDeviceErrorBase = 150,  // + the device error number: 150 write-protected, 152 not ready
  kWriteProtected = 150,
  kDriveNotReady = 152,
  kGeneralFailure = 162,
};

// On at start. Off: a failing operation keeps its code for TakeIoError and returns.
void SetIoChecking(bool on);
// The code of the last unchecked failure (0 = success), which is then reset.
uint16_t TakeIoError();

// Reports a failed operation: with checking on, "Runtime error NNN at FILE:LINE." on the
// standard output and the code as exit code; with checking off, keeps the code.
void IoFailed(uint16_t code, CallSite at);

// The run-time error report itself, after BackendBeforeExit: "Runtime error NNN at FILE:LINE."
// and a host line break ("\n": the report is read in a host shell or log) on the standard
// output; then the program ends with the code as exit code. FILE is the calling source file
// relative to the repository, such as package/separation.cpp.
[[noreturn]] void RunError(uint16_t code, CallSite at);
