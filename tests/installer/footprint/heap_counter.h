// Heap allocations counted by who asked for them. malloc, calloc, realloc, the aligned
// allocators and every operator new are replaced for the whole program; a call counts as
// the watched code's when its return address lies in the watched shared library.
#pragma once

#include <cstdint>

struct AllocationCounts {
  uint64_t fromWatched;  // calls made by code of the watched library
  uint64_t all;          // every allocation call, whoever made it
};

// Finds the loaded shared library whose path ends in nameSuffix and watches its mapped
// segments; false when no such library is loaded. Counting starts at zero.
bool WatchLibrary(const char* nameSuffix);

// Counting is on only in processes that turn it on (after a fork, the child's own choice).
void CountAllocationsInThisProcess(bool on);

// The counts so far. They live in memory shared with forked children, so calls made in a
// child after the fork are counted too.
AllocationCounts CountedAllocations();
void ResetAllocationCounts();
