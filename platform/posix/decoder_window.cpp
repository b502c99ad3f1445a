// The host's decoder window: a static array of the build's capacity. Pages the decoder never
// reaches are never touched, so a small release costs no more memory than its window.
#include "platform/decoder_window.h"

alignas(64) uint8_t decoderWindowBytes[kDecoderWindowCapacity];

bool ReserveDecoderWindow(uint32_t bytes) {
  return bytes >= 1 && bytes <= kDecoderWindowCapacity;
}

void ReleaseDecoderWindow() {}
