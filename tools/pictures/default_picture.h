// The project's own installer picture, drawn in code: a sunset over the sea with the
// lettering "SFX" on the left, a ribbon with the signature across the top right and the
// sea with a sailing boat along the bottom right, around the installer's fixed places.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

std::array<uint8_t, kTextBufferBytes> DrawDefaultPicture();
