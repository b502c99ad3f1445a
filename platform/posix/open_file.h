// Opening and creating files by DOS name, shared by record files and byte streams.
#pragma once

#include <cstdint>

#include "platform/io_check.h"
#include "platform/text.h"

// The handle of an existing file opened read-only, or -1 after IoFailed.
int32_t OpenExistingFile(TextView name, CallSite at);
// The handle of a file created or truncated for reading and writing, or -1 after IoFailed.
int32_t CreateFile(TextView name, CallSite at);
