// The unpacking engine: writes every entry of the active release's file table from the
// temporary package into the destination, in table order.
#pragma once

#include "package/unpack_observer.h"
#include "platform/text.h"

// Returns once every entry is written, the temporary package is erased, the start directory
// is current again and the observer has been told it finished; it reads no key. A failing file
// operation ends the program.
void Unpack(TextView destination, UnpackObserver& observer);
