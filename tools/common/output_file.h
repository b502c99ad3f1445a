// Writing finished output files whole: each under a temporary name in its folder, all
// renamed at the end, so that a failure leaves no partial file and older files as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_inputs.h"
#include "tools/common/result.h"

struct OutputFile {
  std::string option;  // that names it, for messages ("-o")
  std::string path;
  std::string_view bytes;
};

// An output named kStandardOutputName ("-") goes to the standard output, after the files.
// None is written when one of them is among inputs, checked before and again just before
// each is renamed into place.
Status WriteWholeFiles(const std::vector<OutputFile>& files, const CommandInputs& inputs);
