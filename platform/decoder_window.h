// The decoder's window: the most recent bytes a decoder wrote, in memory reserved for one
// unpacking. Positions count from 0 to the reserved size; the caller keeps them inside it.
#pragma once

#include <cstdint>

// The largest window this build can reserve. The host's is a static array; DOS asks DOS for
// the memory beyond the program's segment, so a smaller window leaves the viewer more.
#ifndef DECODER_WINDOW_CAPACITY
#define DECODER_WINDOW_CAPACITY (8u << 20)
#endif
constexpr uint32_t kDecoderWindowCapacity = DECODER_WINDOW_CAPACITY;

// Makes bytes (1 .. kDecoderWindowCapacity) of window available; false when the memory is
// not there. Its contents are undefined until written.
bool ReserveDecoderWindow(uint32_t bytes);
// Gives the memory back; nothing is reserved afterwards. Harmless when nothing is.
void ReleaseDecoderWindow();

#if DECODER_WINDOW_FAR
// Far memory: each access goes through a segment, in the DOS backend.
void PutWindowByte(uint32_t at, uint8_t byte);
uint8_t WindowByte(uint32_t at);
// count bytes from `from` to `to`, one after the other, so a source that overlaps the target
// from below repeats itself; neither range may pass the window's end.
void CopyWindowBytes(uint32_t to, uint32_t from, uint16_t count);
void ReadWindowBytes(uint32_t from, uint8_t* to, uint16_t count);
#else
// A plain array (the host's backends): the operations inline into the decoder's loop.
extern uint8_t decoderWindowBytes[kDecoderWindowCapacity];

inline void PutWindowByte(uint32_t at, uint8_t byte) {
  decoderWindowBytes[at] = byte;
}
inline uint8_t WindowByte(uint32_t at) {
  return decoderWindowBytes[at];
}
inline void CopyWindowBytes(uint32_t to, uint32_t from, uint16_t count) {
  uint8_t* target = decoderWindowBytes + to;
  const uint8_t* source = decoderWindowBytes + from;
  uint16_t i = 0;
  // Eight bytes at a time where each eight are read before any of them is written over: a
  // source at least eight bytes below the target, or above it.
  if (from > to || to - from >= 8) {
    for (; i + 8 <= count; i += 8) {
      uint64_t eight;
      __builtin_memcpy(&eight, source + i, 8);
      __builtin_memcpy(target + i, &eight, 8);
    }
  }
  for (; i < count; ++i) target[i] = source[i];
}
inline void ReadWindowBytes(uint32_t from, uint8_t* to, uint16_t count) {
  __builtin_memcpy(to, decoderWindowBytes + from, count);
}
#endif
