// The own file is read in the blocks separation copies in, and nothing is created, so the
// check leaves the folder it runs in as it was.
#include "package/package_check.h"

#include "package/lzma_decoder.h"
#include "package/package_crc.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "release/release_table_check.h"

namespace {

constexpr int32_t kReadBlockBytes = 2048;

// A stream this stub's decoder can run: settings it has room for, a stream long enough to
// start.
bool StreamFits(const ReleaseBlock& release) {
  if (release.packageForm != kLzmaPackage) return true;
  const LzmaSettings settings = {release.literalContextBits, release.literalPositionBits,
                                 release.positionBits, release.windowBytes};
  return LzmaSettingsFit(settings) && release.packedBytes >= kLzmaSmallestStream;
}

// Opens the own executable at the end of the stub image: the package's length.
int32_t OpenOwnPackage(RecordFile& source, const ReleaseBlock& release) {
  OpenRecordFile(source, OwnExecutablePath(), 1);
  const int32_t length = RecordCount(source) - release.stubImageSize;
  if (length < 0) RunError(kShortRead, CallSite::Here());
  SeekRecord(source, release.stubImageSize);
  return length;
}

}  // namespace

bool PackageMatchesBlock(const ReleaseBlock& release, int32_t length, uint32_t crc) {
  return CheckReleaseTable(release.table, release.entryCount, kTableCapacity, length,
                           ShapeOf(release))
                 .fault == TableFault::kNone &&
         ViewerInDestination(release.table, release.entryCount, release.viewerName) &&
         crc == release.packageCrc && StreamFits(release);
}

int32_t CheckOwnPackage(const ReleaseBlock& release) {
  uint8_t buffer[kReadBlockBytes];
  RecordFile source;
  const int32_t length = OpenOwnPackage(source, release);
  uint32_t crc = kPackageCrcStart;
  for (int32_t done = 0; done < length;) {
    int32_t chunk = length - done;
    if (chunk > kReadBlockBytes) chunk = kReadBlockBytes;
    ReadRecords(source, buffer, static_cast<uint16_t>(chunk));
    crc = UpdatePackageCrc(crc, buffer, static_cast<uint32_t>(chunk));
    done += chunk;
  }
  CloseRecordFile(source);
  if (length > 0 && !PackageMatchesBlock(release, length, PackageCrcValue(crc)))
    RunError(kShortRead, CallSite::Here());
  return length;
}

int32_t OwnPackageLength(const ReleaseBlock& release) {
  RecordFile source;
  const int32_t length = OpenOwnPackage(source, release);
  CloseRecordFile(source);
  return length;
}
