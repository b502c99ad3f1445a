// The unpacking engine: writes every entry of a release's file table from the
// temporary package into the destination, in table order.
#pragma once

#include "package/unpack_observer.h"
#include "platform/text.h"
#include "release/release_block.h"

// Returns once every entry is written, the temporary package is erased, the start directory
// is current again and the observer has been told it finished; it reads no key. A failing file
// operation ends the program.
void Unpack(const ReleaseBlock& release, TextView destination, UnpackObserver& observer);
