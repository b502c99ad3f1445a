// The check of a file table before anything is written: what the stub refuses to unpack
// and the builder refuses to build, decided in one place.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "release/release_block.h"

// The longest entry name: eight name characters, the dot and three more.
constexpr uint8_t kEntryNameLength = 12;

enum class NameFault : uint8_t {
  kNone,
  kNoBase,         // nothing before the dot (or no name at all)
  kLongBase,       // more than 8 characters before the dot
  kNoExtension,    // a dot with nothing after it
  kLongExtension,  // more than 3 characters after the dot
  kBadCharacter,   // not an upper-case letter, digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~
  kDeviceName,     // CON, PRN, AUX, NUL, COM1-9, LPT1-9 or CLOCK$, with or without extension
};

struct NameCheck {
  NameFault fault;
  uint8_t position;  // kBadCharacter: the character's 1-based position, else 0
};

// Whether name is one plain upper-case MS-DOS 8.3 name that the installer can write in the
// directory current at that point: no drive, separator, "." or ".." component, control
// character or device name can pass, so a name never leaves that directory.
NameCheck CheckEntryName(TextView name);

// The package's form as the block gives it: what the table check measures the entries by.
struct PackageShape {
  uint8_t form;         // PackageForm
  int32_t packedBytes;  // the stream's length, at the package's end
  int32_t streamBytes;  // what the stream decodes to
};
constexpr PackageShape kStoredShape = {kStoredPackage, 0, 0};

inline PackageShape ShapeOf(const ReleaseBlock& release) {
  return {release.packageForm, release.packedBytes, release.streamBytes};
}

enum class TableFault : uint8_t {
  kNone,
  kEntryCount,     // below 0 or above the capacity
  kPackageForm,    // no such form, a stored one with a stream, or a stream of no bytes
  kKind,           // neither a file nor a directory entry
  kStorage,        // neither stored nor in the stream, or in a stream that is not there
  kName,           // CheckEntryName refuses it
  kScratchName,    // the name of one of the installer's own scratch files
  kPackageOffset,  // not the sum of the earlier entries' sizes in its part of the package
  kDirectorySize,  // a directory entry whose size is not 0
  kNegativeSize,
  kOddWordSize,      // a word-encoded entry (name ending in "_") of an odd size
  kPackageTooLarge,  // the sizes pass 2 GB
  kStreamLength,     // the stream entries' sizes do not add up to what the stream decodes to
  kPackageLength,    // the stored sizes and the stream do not add up to the package's length
};

struct TableCheck {
  TableFault fault;
  int32_t entry;  // the entry at fault, from 1; 0 for the table as a whole
  // The sizes before that entry in its part of the package (kStreamLength: the stream
  // entries' sizes; kPackageLength: the stored ones' and the stream's length).
  int32_t bytesBefore;
};

// Whether viewer, which the installer starts from the destination at the end, is "\\" and the
// name a file entry installs as (a word-encoded one's last "_" read as "C"), of an entry
// placed directly in the destination, that is before any directory entry: so it names no
// program outside the destination. The first entryCount rows must have passed the check below.
bool ViewerInDestination(const FileEntry* table, int32_t entryCount, TextView viewer);

// Whether the first entryCount rows of table (which holds capacity rows) describe a package
// of packageLength bytes of the given shape exactly and name only plain entries: the first
// fault, in table order.
TableCheck CheckReleaseTable(const FileEntry* table, int32_t entryCount, int32_t capacity,
                             int32_t packageLength, const PackageShape& shape = kStoredShape);
