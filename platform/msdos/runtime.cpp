// The few routines the compiler calls on its own: memory copy, fill and compare, and the
// handler of a pure virtual call, which a correct program never reaches.
#include <cstddef>
#include <cstdint>

#include "platform/process.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  void* result = to;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return result;
}

void* memmove(void* to, const void* from, size_t n) {
  uint8_t* t = static_cast<uint8_t*>(to);
  const uint8_t* f = static_cast<const uint8_t*>(from);
  if (t <= f || t >= f + n) return memcpy(to, from, n);
  // Overlapping with the target above the source: copy backwards.
  const uint8_t* fromLast = f + n - 1;
  uint8_t* toLast = t + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(toLast), "+S"(fromLast), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int value, size_t n) {
  void* result = to;
  asm volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, size_t n) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void __cxa_pure_virtual() {
  EndProgram(255);
}

}  // extern "C"
