// The release block inside a stub's file: finding it by its signature, and reading and
// writing its fields at their byte offsets (the table's capacity comes from the file).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "release/release_block.h"
#include "tools/common/result.h"
#include "tools/common/table_row.h"

// The package's form and the stream's settings, as the block records them.
struct BlockPackage {
  uint8_t form = kStoredPackage;  // PackageForm
  uint8_t literalContextBits = 0;
  uint8_t literalPositionBits = 0;
  uint8_t positionBits = 0;
  uint32_t windowBytes = 0;
  int32_t packedBytes = 0;
  int32_t streamBytes = 0;
  uint32_t crc = 0;  // CRC-32 of the package
};

// What the stub's decoder can run, as its build recorded it.
struct DecoderCapacity {
  uint8_t literalBits = 0;   // largest lc + lp
  uint32_t windowBytes = 0;  // 0: no stream at all
  bool unfilters = false;    // un-filters x86-filtered entries
};

// Every field of a release block, host side.
struct BlockContents {
  int32_t stubImageSize = 0;
  double barStep = 0;
  std::string viewerName;
  BlockPackage package;
  DecoderCapacity decoder;  // written by the stub's build; WriteBlock leaves it
  std::array<uint8_t, 32> packageDigest{};
  std::array<uint8_t, kTextBufferBytes> screenImage{};
  std::array<uint8_t, kReleaserFieldLength> releaserField{};  // stored codes, length byte 10
  std::string timeText;
  std::string dateText;
  std::vector<BlockEntry> entries;
};

// Where the block lies in a stub's file and how many table rows it has.
struct BlockPlace {
  size_t offset;
  int32_t tableCapacity;
};

// The one release block in a stub's file as linked, before the seal records where it lies:
// its signature followed by this layout version and a table that fits in the file. None,
// or more than one, is an error. An installer's readers use LocateStubBlock instead.
Result<BlockPlace> FindReleaseBlock(std::span<const uint8_t> file);
// Every block in the file, in file order.
std::vector<BlockPlace> ReleaseBlocksIn(std::span<const uint8_t> file);

BlockContents ReadBlock(std::span<const uint8_t> file, const BlockPlace& place);
// Writes every field but the decoder's capacity (the stub's own), the block's own offset
// among them, and zeroes the digests but the package's; table rows beyond the entries become zero.
// The entries must fit the capacity and the texts their fields (the builder checks both first).
void WriteBlock(std::span<uint8_t> file, const BlockPlace& place, const BlockContents& block);

// Bytes from the block's start to the end of its table.
size_t BlockBytes(int32_t tableCapacity);
