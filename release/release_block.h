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

// The block starts with these 16 bytes so that a builder finds it in the stub's file.
constexpr uint8_t kReleaseBlockSignature[16] = {'S', 'F', 'X', '-', 'R', 'E', 'L', 'E',
                                                'A', 'S', 'E', '-', 'B', 'L', 'K', 0x1A};
constexpr uint32_t kReleaseBlockLayout = 2;  // bumped whenever the byte layout changes

enum EntryKind : uint8_t { kDirectoryEntry = 0, kFileEntry = 1 };

#pragma pack(push, 1)
struct FileEntry {
  FixedText<79> name;     // relative to the directory current at that point of unpacking
  int32_t packageOffset;  // sum of the sizes of all earlier file entries; not read by the stub
  int32_t size;           // bytes of a file entry
  uint8_t kind;           // EntryKind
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

// The displayable releaser name decoded from a releaser field: every one of the ten codes
// less one, whatever the length byte says, then trailing code-0 characters dropped.
FixedText<kReleaserFieldLength> ReleaserName(const FixedText<kReleaserFieldLength>& field);

// The releaser field that stores name (its first ten characters): every code plus one,
// code 1 in each position left over, the length byte 10.
FixedText<kReleaserFieldLength> EncodeReleaserField(TextView name);

inline const FileEntry& EntryOf(const ReleaseBlock& block, int32_t i) {
  return block.table[i - 1];  // entries are numbered from 1
}
