// The unpacking engine: entries in table order, each part of the temporary package read
// strictly sequentially: the stored entries from its start, the stream from where they end.
#include "package/unpack.h"

#include "package/display_line.h"
#include "package/lzma_decoder.h"
#include "package/word_decoder.h"
#include "package/x86_filter.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "release/release_block.h"

namespace {

// Every directory entry is made directly under the destination, then entered: the entries
// after it land there (EntryPlaces states the same walk for the builder's checks).
void EnterDirectoryEntry(const FileEntry& entry, TextView destination) {
  ChangeDirectory(destination);
  if (FindEntry(entry.name) != 0) MakeDirectory(entry.name);
  EnterSubdirectory(entry.name);
}

// The stream's packed bytes, from a handle of its own on the temporary package.
class StreamSource final : public LzmaSource {
 public:
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    const uint16_t wanted = left < capacity ? static_cast<uint16_t>(left) : capacity;
    if (wanted == 0) return 0;
    const uint16_t got = ReadRecordsCounted(file, buffer, wanted);
    left -= got;
    return got;
  }
  RecordFile file;
  int32_t left;  // bytes of the stream not read yet
};

// Decoded bytes go to the one entry being written, and nowhere else.
class EntrySink final : public LzmaSink {
 public:
  void Take(const uint8_t* bytes, uint16_t count) override { WriteRecords(file, bytes, count); }
  RecordFile file;
};

// Static: the probabilities and buffers are far too big for the installer's stack.
LzmaDecoder decoder;
StreamSource streamSource;
constinit X86DecodingSink unfiltering;

// Opens the stream where the stored entries end and reserves the window. A window that
// cannot be had is 8, as DOS says of memory; a stream that does not start right is damaged.
void StartStream(const ReleaseBlock& release) {
  OpenRecordFile(streamSource.file, Lit(kTempPackageName), 1);
  SeekRecord(streamSource.file, RecordCount(streamSource.file) - release.packedBytes);
  streamSource.left = release.packedBytes;
  const LzmaSettings settings = {release.literalContextBits, release.literalPositionBits,
                                 release.positionBits, release.windowBytes};
  const LzmaStatus status = LzmaStart(decoder, settings, streamSource, release.packedBytes);
  if (status == LzmaStatus::kNoWindow) RunError(kNotEnoughMemory, CallSite::Here());
  if (status != LzmaStatus::kOk) RunError(kShortRead, CallSite::Here());
}

// The stream must end exactly where the table says; the window goes back either way, so the
// viewer gets the memory.
void FinishStream() {
  const LzmaStatus status = LzmaFinish(decoder);
  CloseRecordFile(streamSource.file);
  if (status != LzmaStatus::kOk) RunError(kShortRead, CallSite::Here());
}

void WriteFileEntry(const FileEntry& entry, ByteStream& package) {
  // The table check lets a filtered entry through only where this build un-filters.
  const bool filtered = kUnfiltersEntries && entry.storage == kFilteredStreamEntry;
  if (entry.storage == kStreamEntry || filtered) {
    EntrySink sink;
    CreateRecordFile(sink.file, entry.name, 1);
    if (filtered) unfiltering.Start(sink);
    // Exactly the entry's bytes: a stream that yields fewer, or reaches outside what it has
    // decoded, stops the run here.
    if (LzmaDecode(decoder, entry.size, filtered ? static_cast<LzmaSink&>(unfiltering) : sink) !=
        LzmaStatus::kOk)
      RunError(kShortRead, CallSite::Here());
    if (filtered) unfiltering.Finish();
    CloseRecordFile(sink.file);
  } else {
    ByteStream file;
    CreateByteStream(file, entry.name);
    CopyStreamBytes(package, file, entry.size);  // a size of 0 or less writes nothing
    CloseByteStream(file);
  }

  if (IsWordEncoded(entry.name)) DecodeWordFile(entry.name, InstalledName(entry.name));
}

}  // namespace

void Unpack(const ReleaseBlock& release, TextView destination, UnpackObserver& observer) {
  observer.Started();
  ByteStream package;
  OpenByteStream(package, Lit(kTempPackageName));
  const bool streamed = release.packageForm == kLzmaPackage;
  if (streamed) StartStream(release);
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

  if (streamed) FinishStream();
  CloseByteStream(package);
  ChangeDirectory(startDirectory);
  EraseFile(Lit(kTempPackageName));  // the relative name resolves in the start directory
  ReleaseScratchFile(Lit(kTempPackageName));
  observer.Finished();
}
