// Separation copies in blocks whose size comes from what the target already holds, so a
// pass never depends on a running counter; the index check guards against a truncated
// package before anything is unpacked. The copy's CRC is taken from the blocks on their
// way, so a package damaged after the build stops before the destination is asked for.
#include "package/separation.h"

#include "package/package_check.h"
#include "package/package_crc.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "release/release_block.h"

namespace {

constexpr int32_t kCopyBlockBytes = 2048;

}  // namespace

uint32_t SeparatePackage(int32_t offset) {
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
  uint32_t crc = kPackageCrcStart;
  do {
    int32_t chunk = remaining - RecordCount(target);
    if (chunk >= kCopyBlockBytes) chunk = kCopyBlockBytes;
    ReadRecords(source, buffer, static_cast<uint16_t>(chunk));
    WriteRecords(target, buffer, static_cast<uint16_t>(chunk));
    crc = UpdatePackageCrc(crc, buffer, static_cast<uint32_t>(chunk));
  } while (!AtEnd(source));
  CloseRecordFile(source);
  CloseRecordFile(target);
  return PackageCrcValue(crc);
}

void CheckIndex(const ReleaseBlock& release, uint32_t separatedCrc) {
  RecordFile file;
  OpenRecordFile(file, Lit(kTempPackageName), 1);
  int32_t length = RecordCount(file);
  if (length == 0) EndProgram(0);
  // Unpacking would pad a short package with byte 26 and report success, and would write
  // wherever the table's names lead, and the viewer could name any program: a damaged table
  // stops here, as a truncated package. So does a damaged package, which would install
  // damaged files and report success.
  if (!PackageMatchesBlock(release, length, separatedCrc)) RunError(kShortRead, CallSite::Here());
  uint8_t indexHeader[2];
  ReadRecords(file, &indexHeader[0], 1);
  ReadRecords(file, &indexHeader[1], 1);
  CloseRecordFile(file);
}
