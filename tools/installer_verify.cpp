// The checks of an installer file: the table against the package, every rule `mksfx build`
// applies, and the digest of every region the build recorded.
#include "tools/installer_verify.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "installer/release_block.h"
#include "platform/charset/host_text.h"
#include "tools/cp437.h"
#include "tools/dos_name.h"
#include "tools/installer_digests.h"
#include "tools/picture_check.h"
#include "tools/release_rules.h"
#include "tools/sha256.h"

namespace {

// Held as long long, so that a sum past the 32-bit limit can be compared with it before anything
// wraps.
constexpr long long kLargestSize = std::numeric_limits<int32_t>::max();

std::string Shown(const std::string& cp437) {
  return Cp437ToUtf8(cp437);
}

// Offsets are the sums of the sizes before them; the package holds exactly those bytes.
void CheckTableAgainstPackage(const InstallerFile& f, std::vector<std::string>& problems) {
  long long offset = 0;
  for (size_t i = 0; i < f.block.entries.size(); ++i) {
    const BlockEntry& e = f.block.entries[i];
    const std::string where = EntryLabel(i + 1, Shown(e.name));
    if (e.kind != kFileEntry && e.kind != kDirectoryEntry)
      problems.push_back(where + ": kind " + std::to_string(e.kind) +
                         " is neither 1 (file) nor 0 (directory)");
    // A directory must carry the running offset too: a file of 100 bytes, a directory and a file
    // of 50 bytes have the offsets 0, 100 and 100, and the package then holds 150 bytes.
    if (e.packageOffset != offset)
      problems.push_back(where + ": package offset " + std::to_string(e.packageOffset) +
                         ", but the entries before it take " + std::to_string(offset) + " bytes");
    if (e.kind == kDirectoryEntry) {
      if (e.size != 0)
        problems.push_back(where + ": a directory entry with a size of " + std::to_string(e.size) +
                           " bytes");
      continue;
    }
    if (e.size < 0) problems.push_back(where + ": a negative size, " + std::to_string(e.size));
    // A negative size is reported above but does not move the offset back, so the next entry is
    // still expected where this one should start.
    if (e.size > 0) offset += e.size;
  }
  // This is 0 for a file that ends inside its stub image, so such a file is reported as truncated
  // as soon as the table needs a byte.
  const long long have = static_cast<long long>(PackageBytesInFile(f));
  if (have < offset)
    problems.push_back("the package has " + std::to_string(have) + " bytes, but the table needs " +
                       std::to_string(offset) + ": the installer is truncated");
  else if (have > offset)
    problems.push_back("the package has " + std::to_string(have) + " bytes, " +
                       std::to_string(have - offset) + " more than the table needs");
  if (f.block.stubImageSize + offset > kLargestSize)
    problems.push_back("the installer passes " + std::to_string(kLargestSize) +
                       " bytes, the largest signed 32-bit size");
}

// Adds one row for each entry, even one with a bad name, because CheckTexts looks for the viewer
// among these rows.
void CheckNames(const InstallerFile& f, std::vector<std::string>& problems,
                std::vector<RuleEntry>& rows) {
  bool allValid = true;
  for (size_t i = 0; i < f.block.entries.size(); ++i) {
    const BlockEntry& e = f.block.entries[i];
    const std::string shown = Shown(e.name);
    auto name = DosName(e.name);
    if (!name.ok()) {
      problems.push_back(EntryLabel(i + 1, shown) + ": the name " + name.error());
      allValid = false;
    } else if (name.value() != e.name) {
      // Such a name is reported but still usable: allValid stays true, and the places are checked
      // with the form DosName gave.
      problems.push_back(EntryLabel(i + 1, shown) + ": the name is not stored in upper case");
    }
    // A name that DosName refuses goes in as it is stored, so the row is not lost.
    rows.push_back(RuleEntry{shown, name.ok() ? name.value() : e.name, e.kind});
  }
  // The places are judged by the names, so one unusable name would bring follow-on errors; the
  // check waits until all names are valid.
  if (!allValid) return;
  if (auto places = CheckEntryPlaces(rows); !places.ok()) problems.push_back(places.error());
}

// Codes below 32 would act as console controls or show as symbols the builder never writes.
bool Showable(const std::string& cp437) {
  // Without the cast, a signed char would make code page 437 letters negative: 0x81 would count as
  // -127 and pass for a control code.
  return std::none_of(cp437.begin(), cp437.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void CheckTexts(const InstallerFile& f, const std::vector<RuleEntry>& rows,
                std::vector<std::string>& problems) {
  const BlockContents& b = f.block;
  // The length byte is read from the raw stub image at the field's place in the block, since the
  // field is rebuilt below with the expected length whatever this byte says.
  const uint8_t lengthByte = f.stubImage[f.place.offset + offsetof(ReleaseBlock, releaserField)];
  if (lengthByte != kReleaserFieldLength)
    problems.push_back("the releaser field's length byte is " + std::to_string(lengthByte) +
                       ", not " + std::to_string(kReleaserFieldLength));
  FixedText<kReleaserFieldLength> field;
  field.length = kReleaserFieldLength;
  // The copy has no bound of its own: releaserField must hold no more than kReleaserFieldLength
  // characters.
  std::copy(b.releaserField.begin(), b.releaserField.end(), field.chars);
  FixedText<kReleaserFieldLength> releaser = ReleaserName(field);
  if (!Showable(HostString(releaser))) problems.push_back("the releaser holds a control character");
  const struct {
    const char* key;
    const char* prefix;
    const std::string& value;
  } lines[] = {{"date", "date: ", b.dateText}, {"time", "time: ", b.timeText}};
  for (const auto& line : lines) {
    if (!Showable(line.value))
      problems.push_back(std::string(line.key) + " \"" + Shown(line.value) +
                         "\" holds a control character");
    if (auto fits = CheckInformationLine(line.key, line.prefix, line.value, Shown(line.value));
        !fits.ok())
      problems.push_back(fits.error());
  }
  // Needs the rows that CheckNames filled; with an empty list, the viewer would be looked for
  // among no entries.
  if (!Showable(b.viewerName) || !ViewerInDestination(b.viewerName, rows))
    problems.push_back("viewer \"" + Shown(b.viewerName) + "\" " + kViewerRule);
  if (auto step = CheckBarStep(b.barStep, b.entries.size()); !step.ok())
    problems.push_back(step.error());
}

constexpr size_t kHashChunkBytes = 1 << 20;

// The package's digest, read in chunks so that memory stays flat at any size.
Result<Sha256::Digest> PackageDigest(const InstallerFile& f, const ByteSource& file) {
  Sha256 hash;
  std::vector<uint8_t> chunk(kHashChunkBytes);
  // The package starts right behind the stub image. For 2.5 MiB the rounds read 1 MiB, 1 MiB and
  // 0.5 MiB; with nothing behind the image, no round runs and the digest is that of no bytes.
  for (uint64_t at = f.stub.imageBytes; at < f.fileBytes;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), f.fileBytes - at));
    if (auto read = file.ReadAt(at, std::span<uint8_t>(chunk.data(), n)); !read.ok())
      return read.failure();
    // Only the n bytes just read are added: after a shorter last round, the rest of the chunk
    // still holds bytes of the round before.
    hash.Add(std::span<const uint8_t>(chunk.data(), n));
    at += n;
  }
  return hash.Finish();
}

// Each region in file order: stub code, block header, screen image, table, package.
void CheckDigests(const InstallerFile& f, const ByteSource& file,
                  std::vector<std::string>& problems) {
  auto digests = StubImageDigests(f.stubImage, f.place);
  auto package = PackageDigest(f, file);
  // A package that cannot be read leaves its slot without a digest, so the read error is reported
  // alone and no region is compared.
  if (!package.ok()) {
    problems.push_back(package.error());
    return;
  }
  // The stub image's digests leave this slot to be filled here, as the package is not part of the
  // image in memory.
  digests[static_cast<size_t>(InstallerRegion::kPackage)] = package.value();
  const InstallerRegion order[] = {InstallerRegion::kStubCode, InstallerRegion::kBlockHeader,
                                   InstallerRegion::kScreenImage, InstallerRegion::kTable,
                                   InstallerRegion::kPackage};
  // A recorded digest equal to this default value counts as never recorded, and is reported as
  // missing rather than as a change.
  const Sha256::Digest none{};
  for (InstallerRegion region : order) {
    const Sha256::Digest recorded = RecordedDigest(f.stubImage, f.place, region);
    // The slot is found by the region's enum value, so the order of the list above decides only
    // the order of the messages.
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

// Asks only whether the file is whole and unchanged; names, texts and picture are left to
// InstallerProblems. An empty list means that neither check found anything.
std::vector<std::string> DamageProblems(const InstallerFile& installer, const ByteSource& file) {
  std::vector<std::string> problems;
  CheckTableAgainstPackage(installer, problems);
  CheckDigests(installer, file, problems);
  return problems;
}

// Every check adds to the same list and none stops the next, so one run shows the problems of all
// of them.
std::vector<std::string> InstallerProblems(const InstallerFile& installer, const ByteSource& file,
                                           bool acceptAnyPicture) {
  std::vector<std::string> problems;
  CheckTableAgainstPackage(installer, problems);
  std::vector<RuleEntry> rows;
  // Must come before CheckTexts, which reads the rows filled here.
  CheckNames(installer, problems, rows);
  CheckTexts(installer, rows, problems);
  // Accepting any picture skips only the picture's own rules; the digest of the screen image is
  // still compared below.
  if (!acceptAnyPicture)
    for (const std::string& p : PictureProblems(installer.block.screenImage))
      problems.push_back("picture: " + p);
  CheckDigests(installer, file, problems);
  return problems;
}
