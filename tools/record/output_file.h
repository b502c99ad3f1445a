// Writing finished output files whole: each under a temporary name in its folder, all
// renamed at the end, so that a failure leaves no partial file and older files as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/common/result.h"

struct OutputFile {
  std::string path;
  std::string_view bytes;
};

Status WriteWholeFiles(const std::vector<OutputFile>& files);
