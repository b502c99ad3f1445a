// Writing a finished output file whole: under a temporary name in its folder, renamed at the
// end, so that a failure leaves no partial file and an older file stays as it was.
#pragma once

#include <string>
#include <string_view>

#include "tools/result.h"

Status WriteWholeFile(const std::string& path, std::string_view bytes);
