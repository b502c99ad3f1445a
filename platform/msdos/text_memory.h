// The colour text memory at B800h. The installer's logic stores into it through a near
// pointer, which cannot reach another segment, so TextBuffer lends a copy in the program's
// segment; what was stored there reaches the screen at the next console, port or process call.
#pragma once

#include <cstdint>

constexpr uint16_t kTextSegment = 0xB800;

// Copies a lent buffer back to the text memory, once.
void SettleTextBuffer();
