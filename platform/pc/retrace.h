// Timing of the emulated display: 70 frames a second in 80 x 25 text mode, each starting
// with a short vertical retrace (input status port bit 3).
#pragma once

#include <cstdint>

constexpr uint64_t kFrameNs = 1000000000ull / 70;    // 14.29 ms
constexpr uint64_t kRetraceNs = kFrameNs * 2 / 449;  // two of 449 scan lines

inline bool InVerticalRetrace(uint64_t nowNs) {
  return nowNs % kFrameNs < kRetraceNs;
}
inline uint64_t NextRetraceStart(uint64_t nowNs) {
  return (nowNs / kFrameNs + 1) * kFrameNs;
}
