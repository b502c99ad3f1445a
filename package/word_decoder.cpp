// The word decoder: one stored word per real byte, decoded block by block.
#include "package/word_decoder.h"

#include "platform/directories.h"
#include "platform/files.h"
#include "release/release_block.h"

namespace {

constexpr uint16_t kBlockWords = 2048;

// The decoder's two fixed buffers. They are static because the installer's whole stack is
// 8 KB and these alone take 6 KB.
uint8_t wordBlock[kBlockWords * 2];
uint8_t byteBlock[kBlockWords];

}  // namespace

uint8_t DecodedByte(int16_t word) {
  int32_t v = word;
  // Repeated subtraction of 255 from a value above 255 lands in 1..255.
  if (v > 255) v = (v - 1) % 255 + 1;
  return static_cast<uint8_t>(v & 0xFF);
}

void DecodeWordFile(TextView sourceName, TextView outputName) {
  RecordFile source;
  OpenRecordFile(source, sourceName, 2);
  RecordFile scratch;
  CreateRecordFile(scratch, Lit(kWordScratchName), 1);
  ClaimScratchFile(Lit(kWordScratchName));
  do {
    uint16_t n = ReadRecordsCounted(source, wordBlock, kBlockWords);
    for (uint16_t k = 0; k < n; ++k) {
      // Words are stored low byte first.
      uint16_t word = static_cast<uint16_t>(wordBlock[2 * k] | (wordBlock[2 * k + 1] << 8));
      byteBlock[k] = DecodedByte(static_cast<int16_t>(word));
    }
    WriteRecords(scratch, byteBlock, n);
  } while (!AtEnd(source));
  CloseRecordFile(source);
  CloseRecordFile(scratch);
  // A rename never replaces a file, so an output left by an earlier installation goes
  // first; installing twice into one directory then works as it does for plain entries.
  if (FindEntry(outputName) == 0) EraseFile(outputName);
  ChangeFileName(Lit(kWordScratchName), outputName);
  ReleaseScratchFile(Lit(kWordScratchName));  // it is the output now
  EraseFile(sourceName);
}
