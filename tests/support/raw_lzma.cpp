// liblzma's raw LZMA encoder and decoder, on whole buffers.
#include "tests/support/raw_lzma.h"

#include <lzma.h>

namespace {

// Both public functions go through Run, which turns the options into a liblzma filter chain, opens
// a raw encoder or decoder on it, lets RunCoder work through the whole input and then frees the
// stream. A raw stream has no header, so the decoder must be given the encoder's literal, position
// and window settings, and the decoded size besides. Failures come back as nullopt, without the
// reason.
lzma_options_lzma OptionsFor(const RawLzmaOptions& options) {
  lzma_options_lzma lzma{};
  // Fills in all the coder's settings, so it has to come before the assignments below, which it
  // would otherwise overwrite.
  lzma_lzma_preset(&lzma, options.preset);
  lzma.lc = options.literalContextBits;
  lzma.lp = options.literalPositionBits;
  lzma.pb = options.positionBits;
  lzma.dict_size = options.windowBytes;
  return lzma;
}

// Runs the coder over input to its end; false on any error.
bool RunCoder(lzma_stream& stream, const std::vector<uint8_t>& input,
              std::vector<uint8_t>& output) {
  stream.next_in = input.data();
  stream.avail_in = input.size();
  uint8_t chunk[65536];
  for (;;) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    // All the input is already in place, hence LZMA_FINISH from the first call. Input cut short
    // cannot loop forever: liblzma answers repeated calls without progress with LZMA_BUF_ERROR.
    lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    // next_out now points past the last byte written, so a partly filled chunk adds just its used
    // part. The final chunk arrives together with LZMA_STREAM_END, so this must precede the
    // return.
    output.insert(output.end(), chunk, stream.next_out);
    if (ret == LZMA_STREAM_END) return true;
    if (ret != LZMA_OK) return false;
  }
}

std::optional<std::vector<uint8_t>> Run(bool encode, const std::vector<uint8_t>& input,
                                        const RawLzmaOptions& options, uint64_t installedBytes) {
  lzma_options_lzma lzma = OptionsFor(options);
  // The chain holds a pointer to lzma, so the extension fields set below still reach the coder.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (encode && !options.endMarker) {
    filters[0].id = LZMA_FILTER_LZMA1EXT;  // with no marker flag: the stream ends unmarked
  } else if (!encode) {
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    // With the size given and a marker allowed, one decoder setup reads streams with and without
    // an end marker.
    lzma.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(lzma, installedBytes);
  }
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_ret ret = encode ? lzma_raw_encoder(&stream, filters) : lzma_raw_decoder(&stream, filters);
  if (ret != LZMA_OK) return std::nullopt;
  std::vector<uint8_t> output;
  bool ok = RunCoder(stream, input, output);
  // liblzma's decoder ends at the size; bytes it left are not part of the stream.
  if (ok && !encode && stream.avail_in != 0) ok = false;
  lzma_end(&stream);
  if (!ok) return std::nullopt;
  return output;
}

}  // namespace

std::optional<std::vector<uint8_t>> RawLzmaEncode(const std::vector<uint8_t>& bytes,
                                                  const RawLzmaOptions& options) {
  return Run(true, bytes, options, 0);
}

std::optional<std::vector<uint8_t>> RawLzmaDecode(const std::vector<uint8_t>& stream,
                                                  const RawLzmaOptions& options,
                                                  uint64_t installedBytes) {
  return Run(false, stream, options, installedBytes);
}
