// The decoder's window on DOS: a block of conventional memory asked from DOS (INT 21h 48h)
// beyond the program's segment and given back (49h) before the viewer runs. A position is
// a paragraph and an offset below 16 from the block's start, so every access stays in one
// segment whatever the window's size.
#include "platform/decoder_window.h"

#include "platform/msdos/dos_call.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"

// A block's size is counted in paragraphs, 16 bits of them.
static_assert(kDecoderWindowCapacity <= 0xFFFF0, "the window must fit one DOS memory block");

namespace {

uint16_t windowSegment;  // 0: no window

inline uint16_t SegmentOf(uint32_t at) {
  return static_cast<uint16_t>(windowSegment + (at >> 4));
}
inline uint16_t OffsetOf(uint32_t at) {
  return static_cast<uint16_t>(at & 15);
}

}  // namespace

bool ReserveDecoderWindow(uint32_t bytes) {
  ReleaseDecoderWindow();
  if (bytes == 0 || bytes > kDecoderWindowCapacity) return false;
  if (ShrinkToSegment() != 0) return false;
  Registers r{};
  r.ax = 0x4800;
  r.bx = static_cast<uint16_t>((bytes + 15) >> 4);
  if (!DosCallSucceeded(r)) return false;
  windowSegment = r.ax;
  return true;
}

void ReleaseDecoderWindow() {
  if (windowSegment == 0) return;
  Registers r{};
  r.ax = 0x4900;
  r.es = windowSegment;
  DosCallSucceeded(r);
  windowSegment = 0;
}

void PutWindowByte(uint32_t at, uint8_t byte) {
  FarStoreByte(SegmentOf(at), OffsetOf(at), byte);
}

uint8_t WindowByte(uint32_t at) {
  return FarByte(SegmentOf(at), OffsetOf(at));
}

void CopyWindowBytes(uint32_t to, uint32_t from, uint16_t count) {
  CopyFarToFar(SegmentOf(to), OffsetOf(to), SegmentOf(from), OffsetOf(from), count);
}

void ReadWindowBytes(uint32_t from, uint8_t* to, uint16_t count) {
  CopyFromFar(to, SegmentOf(from), OffsetOf(from), count);
}
