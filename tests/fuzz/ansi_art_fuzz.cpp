// Fuzz target: ANSI art as a picture, any bytes at all.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/pictures/ansi_art.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::span<const uint8_t> art = WithoutSauce(bytes);
  // The art is the start of the file, never more.
  if (art.data() != bytes.data() || art.size() > bytes.size()) std::abort();
  ConvertAnsiArt(bytes);
  return 0;
}
