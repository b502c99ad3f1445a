// The release description block: everything that makes one installer differ from the
// next, compiled into the stub and patched by the builder in a copy of the stub's file.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/text.h"

#ifndef RELEASE_TABLE_CAPACITY
#define RELEASE_TABLE_CAPACITY 255
#endif

constexpr int32_t kTableCapacity = RELEASE_TABLE_CAPACITY;  // file-table rows the stub has
constexpr uint8_t kReleaserFieldLength = 10;
// The most bytes a size, an offset or the whole installer may count: the table's fields and
// the block's sizes are 32-bit signed.
constexpr int32_t kLargestSize = 0x7FFFFFFF;

// The block starts with these 16 bytes so that a builder finds it in the stub's file.
constexpr uint8_t kReleaseBlockSignature[16] = {'S', 'F', 'X', '-', 'R', 'E', 'L', 'E',
                                                'A', 'S', 'E', '-', 'B', 'L', 'K', 0x1A};
constexpr uint32_t kReleaseBlockLayout = 3;  // bumped whenever the byte layout changes

enum EntryKind : uint8_t { kDirectoryEntry = 0, kFileEntry = 1 };

// How the package holds the file entries: all stored, or some in one LZMA stream.
enum PackageForm : uint8_t { kStoredPackage = 0, kLzmaPackage = 1 };
// Where a file entry's bytes lie: stored as they are, or in the stream (directories: stored),
// there as they are or through the x86 branch filter (package/x86_filter.h).
enum EntryStorage : uint8_t { kStoredEntry = 0, kStreamEntry = 1, kFilteredStreamEntry = 2 };

inline bool InStream(uint8_t storage) {
  return storage == kStreamEntry || storage == kFilteredStreamEntry;
}

// Whether this build un-filters filtered entries. The DOS stub does not: its segment is full,
// and the releases it installs are 16-bit code, which the filter does not shrink.
#ifndef RELEASE_X86_FILTER
#define RELEASE_X86_FILTER 1
#endif
constexpr bool kUnfiltersEntries = RELEASE_X86_FILTER != 0;
// Set in decoderLiteralBits by a stub that un-filters entries: builders filter only for one.
// The field's own value (lc + lp, at most 8) stays in the low bits.
constexpr uint8_t kDecoderUnfilters = 0x80;

#pragma pack(push, 1)
struct FileEntry {
  FixedText<79> name;  // relative to the directory current at that point of unpacking
  // A stored entry: where its bytes start in the package, the sum of the sizes of the stored
  // entries before it. A stream entry: where they start in what the stream decodes to, the
  // sum of the sizes of the stream entries before it. Checked, never used to seek.
  int32_t packageOffset;
  int32_t size;     // bytes the entry writes (a word-encoded one: two per byte it installs)
  uint8_t kind;     // EntryKind
  uint8_t storage;  // EntryStorage
};

struct ReleaseBlock {
  // Header, read by builders (and only partly by the stub).
  uint8_t signature[16];
  uint32_t layout;           // kReleaseBlockLayout
  int32_t tableCapacity;     // rows in table[]
  int32_t stubImageSize;     // package offset within the installer file
  int32_t blockOffset;       // where this block lies in the stub's file
  int32_t entryCount;        // N, the rows of table[] in use
  double barStep;            // progress-bar cells per entry (its whole part is used)
  FixedText<79> viewerName;  // started from the destination at the end
  // The package: the stored entries back to back in table order, then the stream, which
  // decodes to the stream entries back to back in table order.
  uint8_t packageForm;          // PackageForm
  uint8_t literalContextBits;   // the stream's settings: lc, lp, pb
  uint8_t literalPositionBits;  //
  uint8_t positionBits;         //
  uint32_t windowBytes;         // the stream's dictionary size
  int32_t packedBytes;          // the stream's length, at the package's end (stored: 0)
  int32_t streamBytes;          // what the stream decodes to (stored: 0)
  uint32_t packageCrc;          // CRC-32 of the whole package, checked as it is separated
  // What this stub's decoder can run, written by the stub's build for builders to read.
  uint8_t decoderLiteralBits;   // largest lc + lp, and kDecoderUnfilters
  uint32_t decoderWindowBytes;  // largest window; 0: the stub decodes no stream
  // SHA-256 digests of the installer's regions, written by the builder so that a reader can
  // tell which one changed; hashed with all five zeroed. Unused here.
  uint8_t packageDigest[32];  // the package
  uint8_t stubDigest[32];     // the stub image outside this block
  uint8_t headerDigest[32];   // this block outside the screen image and the table
  uint8_t screenDigest[32];   // the screen image
  uint8_t tableDigest[32];    // every row of the table, in use or not

  // The fields in their order.
  uint8_t screenImage[kTextBufferBytes];
  FixedText<kReleaserFieldLength> releaserField;  // each code stored + 1; 1 = empty position
  FixedText<31> timeText;
  FixedText<31> dateText;
  FileEntry table[kTableCapacity];  // rows 1..entryCount
};
#pragma pack(pop)

// The separated package, created in the directory current at start.
constexpr char kTempPackageName[] = "TEMPINST.TRV";
// The word decoder's scratch file, created in the directory being unpacked.
constexpr char kWordScratchName[] = "TEMPUNP.TMP";

// A file entry whose name ends in "_" holds each byte as a word. It installs decoded, under
// its name with "C" for the last character (DATA.BI_ installs as DATA.BIC).
inline bool IsWordEncoded(TextView name) {
  return name.length > 0 && name.chars[name.length - 1] == '_';
}
// Character k (from 0) of the name the entry named name installs under.
inline uint8_t InstalledCharacter(TextView name, uint8_t k) {
  return k + 1 == name.length && IsWordEncoded(name) ? 'C' : name.chars[k];
}
// The whole name the entry named name installs under (its first 79 characters).
inline FixedText<79> InstalledName(TextView name) {
  FixedText<79> installed;
  Assign(installed, name);
  for (uint8_t k = 0; k < installed.length; ++k) installed.chars[k] = InstalledCharacter(name, k);
  return installed;
}

// The displayable releaser name decoded from a releaser field: every one of the ten codes
// less one, whatever the length byte says, then trailing code-0 characters dropped.
FixedText<kReleaserFieldLength> ReleaserName(const FixedText<kReleaserFieldLength>& field);

// The releaser field that stores name (its first ten characters): every code plus one,
// code 1 in each position left over, the length byte 10.
FixedText<kReleaserFieldLength> EncodeReleaserField(TextView name);

inline const FileEntry& EntryOf(const ReleaseBlock& block, int32_t i) {
  return block.table[i - 1];  // entries are numbered from 1
}

// Where the entries land as Unpack makes them: every directory entry is made directly under
// the destination and entered, so the file entries after it land in its directory, and those
// before the first directory entry in the destination itself. Pass the entries in order.
class EntryPlaces {
 public:
  // The number of the directory entry whose directory the entry numbered number lands in;
  // 0 for the destination, where every directory entry itself is made.
  int32_t Pass(const FileEntry& entry, int32_t number) {
    if (entry.kind != kDirectoryEntry) return entered_;
    entered_ = number;
    return 0;
  }

 private:
  int32_t entered_ = 0;
};
