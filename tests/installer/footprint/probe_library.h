// A shared library that allocates on request, to show that the heap counter counts calls
// from a watched library and only those.
#pragma once

#include <cstddef>

void* ProbeMalloc(size_t size);  // malloc, called from the library's own code
int* ProbeNew();                 // operator new, likewise
