// The probe library's allocations. The empty asm after each call keeps the compiler from
// turning it into a tail jump, which would leave the caller's return address in place.
#include "tests/installer/footprint/probe_library.h"

#include <cstdlib>

void* ProbeMalloc(size_t size) {
  void* block = std::malloc(size);
  asm volatile("" : : "r"(block) : "memory");
  return block;
}

int* ProbeNew() {
  int* value = new int(7);
  asm volatile("" : : "r"(value) : "memory");
  return value;
}
