// The unpacking engine: entries in table order, bytes taken strictly sequentially from
// the temporary package.
#include "package/unpack.h"

#include "package/display_line.h"
#include "package/word_decoder.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "release/release_block.h"

namespace {

// Every directory entry is made directly under the destination, then entered: the entries
// after it land there.
void EnterDirectoryEntry(const FileEntry& entry, TextView destination) {
  ChangeDirectory(destination);
  if (FindEntry(entry.name) != 0) MakeDirectory(entry.name);
  EnterSubdirectory(entry.name);
}

void WriteFileEntry(const FileEntry& entry, ByteStream& package) {
  ByteStream file;
  CreateByteStream(file, entry.name);
  CopyStreamBytes(package, file, entry.size);  // a size of 0 or less writes nothing
  CloseByteStream(file);

  if (IsWordEncoded(entry.name)) {
    FixedText<kMaxFileNameLength> output;
    Assign(output, entry.name);
    const uint8_t last = static_cast<uint8_t>(output.length - 1);
    output.chars[last] = InstalledCharacter(entry.name, last);
    DecodeWordFile(entry.name, output);
  }
}

}  // namespace

void Unpack(const ReleaseBlock& release, TextView destination, UnpackObserver& observer) {
  observer.Started();
  ByteStream package;
  OpenByteStream(package, Lit(kTempPackageName));
  const Text startDirectory = CurrentDirectory();
  ChangeDirectory(destination);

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
  ReleaseScratchFile(Lit(kTempPackageName));
  observer.Finished();
}
