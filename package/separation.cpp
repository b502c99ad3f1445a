// Separation copies in blocks whose size comes from what the target already holds, so a
// pass never depends on a running counter; the index check guards against a truncated
// package before anything is unpacked.
#include "package/separation.h"

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "release/release_block.h"
#include "release/release_table_check.h"

namespace {

constexpr int32_t kCopyBlockBytes = 2048;

}  // namespace

void SeparatePackage(int32_t offset) {
  uint8_t buffer[kCopyBlockBytes];
  RecordFile source;
  RecordFile target;
  OpenRecordFile(source, OwnExecutablePath(), 1);
  SeekRecord(source, offset);
  int32_t remaining = RecordCount(source) - offset;
  // A file cut short inside the stub image has no package at all: a short read, not a
  // negative one.
  if (remaining < 0) RunError(kShortRead, CallSite::Here());
  CreateRecordFile(target, Lit(kTempPackageName), 1);
  // Made now (or truncated, which is as good as made): a failed run takes it away.
  ClaimScratchFile(Lit(kTempPackageName));
  do {
    int32_t chunk = remaining - RecordCount(target);
    if (chunk >= kCopyBlockBytes) chunk = kCopyBlockBytes;
    ReadRecords(source, buffer, static_cast<uint16_t>(chunk));
    WriteRecords(target, buffer, static_cast<uint16_t>(chunk));
  } while (!AtEnd(source));
  CloseRecordFile(source);
  CloseRecordFile(target);
}

void CheckIndex(const ReleaseBlock& release) {
  RecordFile file;
  OpenRecordFile(file, Lit(kTempPackageName), 1);
  int32_t length = RecordCount(file);
  if (length == 0) EndProgram(0);
  // Unpacking would pad a short package with byte 26 and report success, and would write
  // wherever the table's names lead, and the viewer could name any program: a damaged table
  // stops here, as a truncated package.
  if (CheckReleaseTable(release.table, release.entryCount, kTableCapacity, length).fault !=
          TableFault::kNone ||
      !ViewerInDestination(release.table, release.entryCount, release.viewerName))
    RunError(kShortRead, CallSite::Here());
  uint8_t indexHeader[2];
  ReadRecords(file, &indexHeader[0], 1);
  ReadRecords(file, &indexHeader[1], 1);
  CloseRecordFile(file);
}
