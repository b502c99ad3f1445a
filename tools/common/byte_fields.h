// Fields of a file's bytes at a byte offset, in the host's (little-endian) order, as the
// stub's own headers and block lay them out; the caller has checked that they fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

template <class T>
T Load(std::span<const uint8_t> bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void Store(std::span<uint8_t> bytes, size_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
