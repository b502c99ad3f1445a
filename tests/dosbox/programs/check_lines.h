// The lines the DOS check programs write to their results file: texts and decimal numbers.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/text.h"

inline void PutText(ByteStream& out, TextView text) {
  for (uint8_t i = 0; i < text.length; ++i) WriteByte(out, text.chars[i]);
}

inline void PutUnsigned(ByteStream& out, uint32_t n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) WriteByte(out, static_cast<uint8_t>(digits[--count]));
}

// The magnitude in unsigned arithmetic, so that the most negative value has one too.
inline void PutSigned(ByteStream& out, int32_t n) {
  if (n < 0) WriteByte(out, '-');
  PutUnsigned(out, n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n));
}
