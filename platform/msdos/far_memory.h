// Reads and stores outside the program's segment: the PSP, the environment block, the
// interrupt vectors, the colour text memory and the decoder's window. FS, DS and ES are
// loaded only for the access.
#pragma once

#include <cstdint>

inline uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
               : "=q"(value)
               : "r"(segment), "b"(static_cast<uint32_t>(offset)));
  return value;
}

inline uint16_t FarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
               : "=r"(value)
               : "r"(segment), "b"(static_cast<uint32_t>(offset)));
  return value;
}

inline uint32_t FarLong(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%w2), %0"
               : "=r"(value)
               : "r"(segment), "b"(static_cast<uint32_t>(offset)));
  return value;
}

inline void FarStoreByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%w2)"
               :
               : "r"(segment), "q"(value), "b"(static_cast<uint32_t>(offset))
               : "memory");
}

// One store, so an interrupt never sees half of it (interrupt vectors).
inline void FarStoreLong(uint16_t segment, uint16_t offset, uint32_t value) {
  asm volatile("movw %w0, %%fs\n\tmovl %1, %%fs:(%w2)"
               :
               : "r"(segment), "r"(value), "b"(static_cast<uint32_t>(offset))
               : "memory");
}

inline void FarStoreWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%w2)"
               :
               : "r"(segment), "r"(value), "b"(static_cast<uint32_t>(offset))
               : "memory");
}

inline void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  uint32_t source = offset, target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to)),
           n = count;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(source), "+D"(target), "+c"(n)
               : "r"(segment)
               : "memory");
}

inline void CopyToFar(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
  uint32_t source = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from)), target = offset,
           n = count;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
               : "+S"(source), "+D"(target), "+c"(n)
               : "r"(segment)
               : "memory");
}

// Byte by byte, upwards: a source that overlaps the target from below repeats itself.
inline void CopyFarToFar(uint16_t targetSegment, uint16_t targetOffset, uint16_t sourceSegment,
                         uint16_t sourceOffset, uint16_t count) {
  uint32_t source = sourceOffset, target = targetOffset, n = count;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%es\n\tmovw %w4, %%ds\n\trep movsb\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+S"(source), "+D"(target), "+c"(n)
      : "r"(targetSegment), "r"(sourceSegment)
      : "memory");
}
