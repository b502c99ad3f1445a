// The unpacking directory relative to the destination, as the activity log shows it.
#pragma once

#include "platform/text.h"

// R for a current directory below the destination: empty at the destination itself, "SUB\"
// inside its directory SUB. Both paths are compared in upper case.
Text RelativeDirectory(TextView destination, TextView current);
