#!/usr/bin/env bash
# Fails when an object file of the installer's logic needs the heap, exceptions, RTTI or any
# part of the C or C++ library beyond the few memory routines a freestanding build supplies.
set -euo pipefail
status=0
for obj in "$@"; do
  bad=$(nm -u -C "$obj" | awk '{print $2}' |
        grep -E '^(malloc|calloc|realloc|free|operator new|operator delete|__cxa_(throw|allocate|begin|end|rethrow|guard)|__gxx_personality|_Unwind|typeinfo|std::|__dynamic_cast|printf|puts|fopen|write|read|open|close)\b' || true)
  if [[ -n "$bad" ]]; then
    echo "$(basename "$obj") needs: $bad"
    status=1
  fi
done
((status == 0)) && echo "$# logic objects are freestanding"
exit $status
