// The checks of an installer file: the block against the file, the table against the
// package, every rule `mksfx build` applies, and the package digest the build recorded.
#include "tools/installer_verify.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "installer/release_block.h"
#include "platform/charset/host_text.h"
#include "tools/cp437.h"
#include "tools/dos_name.h"
#include "tools/picture_check.h"
#include "tools/release_rules.h"
#include "tools/sha256.h"

namespace {

constexpr long long kLargestSize = std::numeric_limits<int32_t>::max();

std::string Shown(const std::string& cp437) {
  return Cp437ToUtf8(cp437);
}

void CheckBlockInStub(const InstallerFile& f, std::vector<std::string>& problems) {
  const long long stub = f.block.stubImageSize;
  const size_t blockEnd = f.place.offset + BlockBytes(f.place.tableCapacity);
  if (stub < 0 || stub > static_cast<long long>(f.bytes.size()))
    problems.push_back("the stub image size " + std::to_string(stub) + " is beyond the file's " +
                       std::to_string(f.bytes.size()) + " bytes");
  else if (static_cast<size_t>(stub) < blockEnd)
    problems.push_back("the stub image size " + std::to_string(stub) +
                       " ends before the release block does (at byte " + std::to_string(blockEnd) +
                       ")");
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
    if (e.size > 0) offset += e.size;
  }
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
      problems.push_back(EntryLabel(i + 1, shown) + ": the name is not stored in upper case");
    }
    rows.push_back(RuleEntry{shown, name.ok() ? name.value() : e.name, e.kind});
  }
  if (!allValid) return;
  if (auto places = CheckEntryPlaces(rows); !places.ok()) problems.push_back(places.error());
}

// Codes below 32 would act as console controls or show as symbols the builder never writes.
bool Showable(const std::string& cp437) {
  return std::none_of(cp437.begin(), cp437.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void CheckTexts(const InstallerFile& f, const std::vector<RuleEntry>& rows,
                std::vector<std::string>& problems) {
  const BlockContents& b = f.block;
  const uint8_t lengthByte = f.bytes[f.place.offset + offsetof(ReleaseBlock, releaserField)];
  if (lengthByte != kReleaserFieldLength)
    problems.push_back("the releaser field's length byte is " + std::to_string(lengthByte) +
                       ", not " + std::to_string(kReleaserFieldLength));
  FixedText<kReleaserFieldLength> field;
  field.length = kReleaserFieldLength;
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
  if (!Showable(b.viewerName) || !ViewerInDestination(b.viewerName, rows))
    problems.push_back("viewer \"" + Shown(b.viewerName) + "\" " + kViewerRule);
  if (auto step = CheckBarStep(b.barStep, b.entries.size()); !step.ok())
    problems.push_back(step.error());
}

void CheckDigest(const InstallerFile& f, std::vector<std::string>& problems) {
  const size_t packageBytes = PackageBytesInFile(f);
  Sha256 hash;
  hash.Add(
      std::span<const uint8_t>(f.bytes.data() + (f.bytes.size() - packageBytes), packageBytes));
  const Sha256::Digest digest = hash.Finish();
  const Sha256::Digest none{};
  if (f.block.packageDigest == none)
    problems.push_back("the block records no package digest");
  else if (digest != f.block.packageDigest)
    problems.push_back("the package's SHA-256 digest " + ToHex(digest) +
                       " differs from the one the build recorded, " + ToHex(f.block.packageDigest) +
                       ": the package's bytes have changed");
}

}  // namespace

std::vector<std::string> InstallerProblems(const InstallerFile& installer, bool acceptAnyPicture) {
  std::vector<std::string> problems;
  CheckBlockInStub(installer, problems);
  CheckTableAgainstPackage(installer, problems);
  std::vector<RuleEntry> rows;
  CheckNames(installer, problems, rows);
  CheckTexts(installer, rows, problems);
  if (!acceptAnyPicture)
    for (const std::string& p : PictureProblems(installer.block.screenImage))
      problems.push_back("picture: " + p);
  CheckDigest(installer, problems);
  return problems;
}
