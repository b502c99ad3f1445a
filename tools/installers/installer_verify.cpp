// The checks of an installer file: the installer's own table check against the package,
// every rule `mksfx build` applies, and the digest of every region the build recorded.
#include "tools/installers/installer_verify.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "package/package_crc.h"
#include "platform/charset/host_text.h"
#include "release/release_block.h"
#include "release/release_table_check.h"
#include "tools/common/cp437.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/package_decoding.h"
#include "tools/installers/releaser_text.h"
#include "tools/installers/sha256.h"
#include "tools/manifests/dos_name.h"
#include "tools/manifests/driver_names.h"
#include "tools/manifests/release_rules.h"
#include "tools/manifests/viewer_program.h"
#include "tools/pictures/picture_check.h"

namespace {

// The table check the stub itself runs before it writes anything, its fault explained. A
// name it refuses is left to CheckNames when namesApart says that one runs too.
// True when the table passed.
bool CheckTable(const InstallerFile& f, bool namesApart, std::vector<std::string>& problems) {
  // At most one table fault is reported per call, the one CheckReleaseTable returns; the size
  // limit and the filtered entries are looked at only when that check names no other fault.
  const int32_t count = static_cast<int32_t>(f.block.entries.size());
  const std::vector<FileEntry> rows = StoredRows(
      std::span<const uint8_t>(f.stubImage).subspan(f.place.offset + offsetof(ReleaseBlock, table)),
      count);
  const uint64_t have = PackageBytesInFile(f);
  // The table check takes a signed 32-bit length, so a larger package is passed as kLargestSize.
  // The messages below use the real length in have.
  const auto length = static_cast<int32_t>(std::min<uint64_t>(have, kLargestSize));
  const BlockPackage& package = f.block.package;
  const TableCheck check =
      CheckReleaseTable(rows.data(), count, f.place.tableCapacity, length,
                        PackageShape{package.form, package.packedBytes, package.streamBytes});
  if (check.fault == TableFault::kNone || check.fault == TableFault::kEntryCount) {
    // The stub image and the package must fit the limit together, even where the package alone
    // does. The sum is made in 64 bits so that it cannot wrap before it is compared.
    if (f.block.stubImageSize + static_cast<long long>(have) > kLargestSize)
      problems.push_back("the installer passes " + std::to_string(kLargestSize) +
                         " bytes, the largest signed 32-bit size");
    // This build's check takes filtered entries; a stub that does not un-filter refuses them.
    bool refused = false;
    // The loop does not run at all for a stub that un-filters. For any other stub each filtered
    // entry gets its own line, and one is enough to keep the stream from being decoded.
    for (size_t i = 0; i < f.block.entries.size() && !f.block.decoder.unfilters; ++i)
      if (f.block.entries[i].storage == kFilteredStreamEntry) {
        problems.push_back(EntryLabel(i + 1, Cp437ToUtf8(f.block.entries[i].name)) +
                           ": x86-filtered, which this stub does not un-filter: it refuses "
                           "the table");
        refused = true;
      }
    return check.fault == TableFault::kNone && !refused;
  }
  const std::string number = std::to_string(check.entry);
  // check.entry counts from 1, so 3 means entries[2]. A value below 1 is raised to 1, which keeps
  // the index from wrapping below zero.
  const BlockEntry& e = f.block.entries[static_cast<size_t>(std::max(check.entry, 1) - 1)];
  const std::string where =
      EntryLabel(static_cast<size_t>(check.entry), Cp437ToUtf8(e.name)) + ": ";
  // What bytesBefore counts depends on the fault: the bytes of the stream's entries for
  // kStreamLength, those of the entries before this one for kPackageOffset, and the whole need of
  // the table for kPackageLength.
  const long long need = check.bytesBefore;
  switch (check.fault) {
    case TableFault::kPackageForm:
      problems.push_back("the block's package form " + std::to_string(package.form) +
                         " with a stream of " + std::to_string(package.packedBytes) +
                         " bytes decoding to " + std::to_string(package.streamBytes) +
                         " is not one the installer knows");
      break;
    case TableFault::kStorage:
      // One fault covers three cases: a directory marked as in the stream, a file marked so
      // although the package has no stream, and a storage value that is not known at all.
      problems.push_back(where + (InStream(e.storage)
                                      ? std::string(e.kind == kDirectoryEntry
                                                        ? "a directory entry in the stream"
                                                        : "in a stream the package does not have")
                                      : "storage " + std::to_string(e.storage) +
                                            " is none of 0 (stored), 1 (in the stream) and 2 "
                                            "(in the stream, x86-filtered)"));
      break;
    case TableFault::kStreamLength:
      problems.push_back("the stream's entries take " + std::to_string(need) +
                         " bytes, but the block says the stream decodes to " +
                         std::to_string(package.streamBytes));
      break;
    case TableFault::kKind:
      problems.push_back(where + "kind " + std::to_string(e.kind) +
                         " is neither 1 (file) nor 0 (directory)");
      break;
    case TableFault::kName:
      // CheckNames goes through every row and would report this name again, so the message is
      // added only when that check does not run.
      if (!namesApart) problems.push_back(where + "the name " + DosName(e.name).error());
      break;
    case TableFault::kScratchName:
      if (!namesApart) problems.push_back(where + "the installer uses that name itself");
      break;
    case TableFault::kPackageOffset:
      problems.push_back(where + "package offset " + std::to_string(e.packageOffset) +
                         ", but the entries before it take " + std::to_string(check.bytesBefore) +
                         " bytes");
      break;
    case TableFault::kDirectorySize:
      problems.push_back(where + "a directory entry with a size of " + std::to_string(e.size) +
                         " bytes");
      break;
    case TableFault::kNegativeSize:
      problems.push_back(where + "a negative size, " + std::to_string(e.size));
      break;
    case TableFault::kOddWordSize:
      // A word-encoded file of 5 bytes is stored as 10, so a size such as 9 would end in the
      // middle of a word.
      problems.push_back(where + "a word-encoded entry of an odd size, " + std::to_string(e.size) +
                         " bytes (every byte is stored as two)");
      break;
    case TableFault::kPackageTooLarge:
      problems.push_back(where + "the sizes so far pass " + std::to_string(kLargestSize) +
                         " bytes, the largest signed 32-bit size");
      break;
    case TableFault::kPackageLength:
      // With a need of 100 bytes, a package of 0 is called a bare stub, one of 90 truncated, and
      // one of 120 is said to have 20 too many.
      if (have == 0 && need > 0)
        problems.push_back(
            "nothing is appended: this is a bare stub, not an installer (mksfx "
            "build makes one)");
      else if (static_cast<long long>(have) < need)
        problems.push_back("the package has " + std::to_string(have) +
                           " bytes, but the table needs " + std::to_string(need) +
                           ": the installer is truncated");
      else
        problems.push_back("the package has " + std::to_string(have) + " bytes, " +
                           std::to_string(static_cast<long long>(have) - need) +
                           " more than the table needs");
      break;
    case TableFault::kNone:
    case TableFault::kEntryCount:
      break;
  }
  return false;
}

// The first bytes each stream entry decodes to, by its row, for the viewer's check.
using StreamStarts = std::vector<std::vector<uint8_t>>;
// Enough for the viewer's check, which looks at no more than 4 bytes of the program; word-encoded,
// those take 8 in the stream.
constexpr size_t kStartBytes = 8;

// The stream decoded as the installer decodes it, nothing written; only once the table has
// passed, since the table says where each entry ends.
void CheckStream(const InstallerFile& f, const ByteSource& file, StreamStarts& starts,
                 std::vector<std::string>& problems) {
  // Every row gets a start, empty at first, so that rows and starts share an index. Stored entries
  // keep theirs empty.
  starts.assign(f.block.entries.size(), {});
  auto decoded = DecodePackageStream(f, file, [&](size_t entry, const uint8_t* bytes, size_t n) {
    std::vector<uint8_t>& start = starts[entry];
    // An entry may arrive in several pieces. With 6 bytes already kept and 100 arriving, 2 are
    // taken; once 8 are kept, nothing more is.
    const size_t take = std::min(n, kStartBytes - std::min(kStartBytes, start.size()));
    start.insert(start.end(), bytes, bytes + take);
  });
  // A failure adds one line, and the starts gathered up to then remain. A viewer that was not
  // reached has too short a start, and CheckViewerStarts passes over it.
  if (!decoded.ok()) problems.push_back(decoded.error());
}

// Fills rows with one copy per table row, in table order, each valid name in the form DosName
// gives it. CheckTexts needs these rows for the viewer's rule, so this has to run before it.
void CheckNames(const InstallerFile& f, std::vector<std::string>& problems,
                std::vector<BlockEntry>& rows) {
  bool allValid = true;
  for (size_t i = 0; i < f.block.entries.size(); ++i) {
    const BlockEntry& e = f.block.entries[i];
    const std::string shown = Cp437ToUtf8(e.name);
    auto name = DosName(e.name);
    if (!name.ok()) {
      problems.push_back(EntryLabel(i + 1, shown) + ": the name " + name.error());
      allValid = false;
    } else if (name.value() != e.name) {
      // DosName accepts the name but returns it in another form. That is a problem of its own and
      // does not stop the comparison of the rows.
      problems.push_back(EntryLabel(i + 1, shown) + ": the name is not stored in upper case");
    }
    // A row with a refused name is added too, as it is stored, so that rows keeps the numbering of
    // the table.
    rows.push_back(e);
    if (name.ok()) rows.back().name = name.value();
  }
  // The entries are compared with one another only when every name has the form the rules expect.
  // The labels still show the names as stored.
  if (!allValid) return;
  for (std::string& place : CheckEntryPlaces(rows, EntryLabels(f.block.entries)))
    problems.push_back(std::move(place));
}

// Codes below 32 would act as console controls or show as symbols the builder never writes.
bool Showable(const std::string& cp437) {
  // Where char is signed, the CP437 codes from 128 up are negative: 0x82 would be -126 and count
  // as below 0x20 without the cast.
  return std::none_of(cp437.begin(), cp437.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void CheckTexts(const InstallerFile& f, const std::vector<BlockEntry>& rows,
                std::vector<std::string>& problems) {
  const BlockContents& b = f.block;
  // The length byte is read from the raw image because the stub's field must hold exactly
  // kReleaserFieldLength, whatever length the text has.
  const uint8_t lengthByte = f.stubImage[f.place.offset + offsetof(ReleaseBlock, releaserField)];
  if (lengthByte != kReleaserFieldLength)
    problems.push_back("the releaser field's length byte is " + std::to_string(lengthByte) +
                       ", not " + std::to_string(kReleaserFieldLength));
  if (!Showable(ReleaserOf(b))) problems.push_back("the releaser holds a control character");
  // The prefix is handed on with the value because both share one line on the screen, and value
  // refers to the strings in the block without copying them.
  const struct {
    const char* key;
    const char* prefix;
    const std::string& value;
  } lines[] = {{"date", "date: ", b.dateText}, {"time", "time: ", b.timeText}};
  for (const auto& line : lines) {
    if (!Showable(line.value))
      problems.push_back(std::string(line.key) + " \"" + Cp437ToUtf8(line.value) +
                         "\" holds a control character");
    // The value goes in twice, as the CP437 bytes of the block and as UTF-8. A line can be
    // reported both for a control character and for not fitting.
    if (auto fits =
            CheckInformationLine(line.key, line.prefix, line.value, Cp437ToUtf8(line.value));
        !fits.ok())
      problems.push_back(fits.error());
  }
  // The viewer is looked up among the names CheckNames has normalised, so an entry stored in lower
  // case gets its own message there and not a second one here.
  if (!Showable(b.viewerName) || !ViewerInDestination(b.viewerName, rows))
    problems.push_back("viewer \"" + Cp437ToUtf8(b.viewerName) + "\" " + kViewerRule);
  if (auto step = CheckBarStep(b.barStep, b.entries.size()); !step.ok())
    problems.push_back(step.error());
}

// The viewer's first bytes, as the destination gets them, against what the stub can start.
void CheckViewerStarts(const InstallerFile& f, const ByteSource& file, const StreamStarts& starts,
                       std::vector<std::string>& problems) {
  // Finds the row the viewer comes from and gathers up to 4 of its program bytes. Where they
  // cannot be had, it returns without a message, since the table or stream check reports the
  // cause.
  size_t row = 0;
  for (const BlockEntry& e : f.block.entries) {
    // The row number advances before any continue, so it stays in step with starts.
    const size_t i = row++;
    if (e.kind == kDirectoryEntry) return;  // the viewer lies before any directory entry
    // The block's viewer name starts with a backslash and is the name as installed, so the entry's
    // name is brought to that form before the two are compared.
    if ("\\" + HostString(InstalledName(TextOf(e.name))) != f.block.viewerName) continue;
    const bool encoded = IsWordEncoded(TextOf(e.name));  // each byte is stored as a word
    // The size of the program as installed: a word-encoded entry of 200 bytes gives 100. A
    // negative size, which the table check reports, counts as 0 so that it does not become a huge
    // unsigned number.
    const uint64_t size = static_cast<uint64_t>(e.size < 0 ? 0 : e.size) / (encoded ? 2 : 1);
    // Room for the stored form of up to 4 program bytes: 3 for a plain program of 3 bytes, 8 for a
    // word-encoded one of 100.
    std::vector<uint8_t> stored(static_cast<size_t>(std::min<uint64_t>(size, 4)) *
                                (encoded ? 2 : 1));
    if (InStream(e.storage)) {
      // The stream says what it decodes to only where it was decoded whole.
      if (i >= starts.size() || starts[i].size() < stored.size()) return;
      std::copy(starts[i].begin(), starts[i].begin() + static_cast<long>(stored.size()),
                stored.begin());
    } else {
      // A package offset counts from the end of the stub image, so the image's length is added to
      // get a place in the file.
      const uint64_t at = f.stub.imageBytes + static_cast<uint64_t>(e.packageOffset);
      if (!file.ReadAt(at, stored).ok()) return;  // the table check says what is missing
    }
    std::vector<uint8_t> first;
    // Of a word-encoded entry the first byte of each pair is kept, so 8 stored bytes give 4; of a
    // plain one, every byte.
    for (size_t i = 0; i < stored.size(); i += encoded ? 2 : 1) first.push_back(stored[i]);
    if (auto startable =
            CheckViewerProgram(f.stub.kind, HostString(InstalledName(TextOf(e.name))), size, first);
        !startable.ok())
      problems.push_back("viewer " + Cp437ToUtf8(startable.error()));
    // The first matching row settles it, and later rows are not looked at.
    return;
  }
}

// 1 MiB: a package of 2.5 MiB is read in three steps, the last of them half a chunk.
constexpr size_t kHashChunkBytes = 1 << 20;

// Both sums come from one pass, so the package is read once for the two of them.
struct PackageSums {
  Sha256::Digest digest;
  uint32_t crc;  // the CRC the stub checks as it separates the package
};

// The package's digest and CRC, read in chunks so that memory stays flat at any size.
Result<PackageSums> PackageDigest(const InstallerFile& f, const ByteSource& file) {
  Sha256 hash;
  // A running value, not yet the CRC: it must start from kPackageCrcStart and go through
  // PackageCrcValue at the end to compare with the block's.
  uint32_t crc = kPackageCrcStart;
  std::vector<uint8_t> chunk(kHashChunkBytes);
  // Starts right behind the stub image. For a bare stub the loop does not run, and the sums are
  // those of no bytes.
  for (uint64_t at = f.stub.imageBytes; at < f.fileBytes;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), f.fileBytes - at));
    if (auto read = file.ReadAt(at, std::span<uint8_t>(chunk.data(), n)); !read.ok())
      return read.failure();
    hash.Add(std::span<const uint8_t>(chunk.data(), n));
    crc = UpdatePackageCrc(crc, chunk.data(), static_cast<uint32_t>(n));
    at += n;
  }
  return PackageSums{hash.Finish(), PackageCrcValue(crc)};
}

std::string CrcText(uint32_t crc) {
  // Eight digits and the terminating null. Leading zeros are kept, so 0x1F reads 0000001F.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

// Each region in file order: stub code, block header, screen image, table, package.
void CheckDigests(const InstallerFile& f, const ByteSource& file,
                  std::vector<std::string>& problems) {
  auto digests = StubImageDigests(f.stubImage, f.place);
  auto package = PackageDigest(f, file);
  // If the package cannot be read, that one line stands for the whole check, and the regions of
  // the stub image are not compared either.
  if (!package.ok()) {
    problems.push_back(package.error());
    return;
  }
  digests[static_cast<size_t>(InstallerRegion::kPackage)] = package.value().digest;
  // The installer itself refuses a package whose CRC differs, before its prompt.
  if (package.value().crc != f.block.package.crc)
    problems.push_back("the package's CRC-32 is " + CrcText(package.value().crc) +
                       ", the block records " + CrcText(f.block.package.crc) +
                       ": the installer refuses it");
  const InstallerRegion order[] = {InstallerRegion::kStubCode, InstallerRegion::kBlockHeader,
                                   InstallerRegion::kScreenImage, InstallerRegion::kTable,
                                   InstallerRegion::kPackage};
  // A field that is all zero counts as never recorded and gets its own message, not one about
  // changed bytes.
  const Sha256::Digest none{};
  for (InstallerRegion region : order) {
    const Sha256::Digest recorded = RecordedDigest(f.stubImage, f.place, region);
    const Sha256::Digest& now = digests[static_cast<size_t>(region)];
    const std::string name = RegionName(region);
    if (recorded == none)
      problems.push_back("the block records no digest of the " + name);
    else if (now != recorded)
      problems.push_back("the " + name + " has changed since the build: its SHA-256 digest is " +
                         ToHex(now) + ", the build recorded " + ToHex(recorded));
  }
}

}  // namespace

// CheckNames does not run here, so false makes the table check report a refused name itself. The
// digests are compared even when the table fails, because they do not depend on it.
std::vector<std::string> DamageProblems(const InstallerFile& installer, const ByteSource& file) {
  std::vector<std::string> problems;
  StreamStarts starts;
  if (CheckTable(installer, false, problems)) CheckStream(installer, file, starts, problems);
  CheckDigests(installer, file, problems);
  return problems;
}

// The order matters beyond the messages: CheckStream fills starts for CheckViewerStarts, and
// CheckNames fills rows for CheckTexts. When the table fails, starts stays empty, and a viewer in
// the stream is not judged.
std::vector<std::string> InstallerProblems(const InstallerFile& installer, const ByteSource& file,
                                           bool acceptAnyPicture, bool acceptAnyViewer) {
  std::vector<std::string> problems;
  StreamStarts starts;
  if (CheckTable(installer, true, problems)) CheckStream(installer, file, starts, problems);
  std::vector<BlockEntry> rows;  // each name as the rules compare it
  CheckNames(installer, problems, rows);
  CheckTexts(installer, rows, problems);
  if (!acceptAnyPicture)
    for (const std::string& p : PictureProblems(installer.block.screenImage))
      problems.push_back("picture: " + p);
  if (!acceptAnyViewer) CheckViewerStarts(installer, file, starts, problems);
  CheckDigests(installer, file, problems);
  return problems;
}

std::vector<std::string> InstallerWarnings(const InstallerFile& installer,
                                           const std::string& fileName) {
  std::vector<std::string> warnings;
  const std::vector<BlockEntry>& entries = installer.block.entries;
  // The names of the file and of the drivers matter only to an installer that runs under DOS; the
  // bar's warning applies to both kinds.
  if (installer.stub.kind == StubKind::kDos) {
    if (auto problem = DosProgramNameProblem(fileName)) warnings.push_back("warning: " + *problem);
    for (std::string& warning : DriverNameWarnings(entries, EntryLabels(entries)))
      warnings.push_back(std::move(warning));
  }
  // An installer does not tell whether its step was given or the default.
  if (auto warning = EmptyBarWarning(installer.block.barStep, entries.size(), "the bar step"))
    warnings.push_back(*warning);
  return warnings;
}
