// The unpacking engine: entries in table order, bytes taken strictly sequentially from
// the temporary package.
#include "package/unpack.h"

#include "installer/release_block.h"
#include "package/display_line.h"
#include "package/word_decoder.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "screen/wait_any_key.h"

namespace {

// Every directory entry is made directly under the destination, then entered: the entries
// after it land there.
void EnterDirectoryEntry(const FileEntry& entry, TextView destination) {
  ChangeDirectory(destination);
  if (FindEntry(entry.name) != 0) MakeDirectory(entry.name);
  ChangeDirectory(entry.name);
}

// count bytes from the package into the file, as ReadByte then WriteByte for each one; while
// both buffers allow it, a whole run moves from one buffer to the other at once.
void CopyBytes(ByteStream& from, ByteStream& to, int32_t count) {
  while (count > 0) {
    if (from.mode == StreamMode::kReading && to.mode == StreamMode::kWriting &&
        from.next < from.fill && to.fill < kByteStreamBufferSize) {
      uint32_t run = static_cast<uint32_t>(from.fill - from.next);
      const uint32_t room = kByteStreamBufferSize - to.fill;
      if (room < run) run = room;
      if (static_cast<uint32_t>(count) < run) run = static_cast<uint32_t>(count);
      for (uint32_t k = 0; k < run; ++k) to.buffer[to.fill + k] = from.buffer[from.next + k];
      from.next = static_cast<uint8_t>(from.next + run);
      to.fill = static_cast<uint8_t>(to.fill + run);
      count -= static_cast<int32_t>(run);
    } else {
      // An empty or full buffer, or the end of the package: the stream functions decide.
      WriteByte(to, ReadByte(from));
      --count;
    }
  }
}

void WriteFileEntry(const FileEntry& entry, ByteStream& package) {
  ByteStream file;
  CreateByteStream(file, entry.name);
  CopyBytes(package, file, entry.size);  // a size of 0 or less writes nothing
  CloseByteStream(file);

  const uint8_t length = entry.name.length;
  if (length > 0 && entry.name.At(length) == '_') {
    FixedText<kMaxFileNameLength> output;
    Assign(output, entry.name);
    output.chars[length - 1] = 'C';
    DecodeWordFile(entry.name, output);
  }
}

}  // namespace

void Unpack(TextView destination, UnpackObserver& observer) {
  observer.Started();
  ByteStream package;
  OpenByteStream(package, Lit(kTempPackageName));
  const Text startDirectory = CurrentDirectory();
  ChangeDirectory(destination);

  const ReleaseBlock& release = *ActiveRelease;
  for (int32_t i = 1; i <= release.entryCount; ++i) {
    const FileEntry& entry = EntryOf(release, i);
    // The line describes where the entry lands, so it is built before the entry's work.
    DisplayLine line = DisplayLineOf(entry, destination, CurrentDirectory());
    observer.EntryStarting(i, line);
    if (entry.kind == kDirectoryEntry) {
      EnterDirectoryEntry(entry, destination);
    } else {
      WriteFileEntry(entry, package);
    }
    observer.EntryDone(i);
  }
  observer.AllDone();

  CloseByteStream(package);
  ChangeDirectory(startDirectory);
  EraseFile(Lit(kTempPackageName));  // the relative name resolves in the start directory
  observer.Finished();
  WaitAnyKey();
}
