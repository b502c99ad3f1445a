// The build: plan the block from the manifest (checking as it goes), then write the stub
// copy and the package, hashing the package on the way.
#include "tools/installers/installer_build.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "package/package_crc.h"
#include "platform/charset/host_text.h"
#include "release/release_block.h"
#include "release/release_table_check.h"
#include "screen/screen_layout.h"
#include "tools/common/command_inputs.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/common/temporary_file.h"
#include "tools/common/write_all.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/package_stream.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"
#include "tools/installers/stub_image.h"
#include "tools/installers/x86_entries.h"
#include "tools/manifests/dos_name.h"
#include "tools/manifests/driver_names.h"
#include "tools/manifests/manifest.h"
#include "tools/manifests/manifest_row.h"
#include "tools/manifests/release_rules.h"
#include "tools/manifests/viewer_program.h"
#include "tools/pictures/picture_check.h"
#include "tools/pictures/picture_file.h"

namespace {

// A message about a value given as an option starts with the option's name and stands alone,
// as the command line's own do; the others are headed by the manifest or the folder.
bool IsOptionName(const std::string& named) {
  return named.starts_with("--");
}

Failure HeadUnlessOption(const std::vector<std::string>& problems, const std::string& origin) {
  std::vector<std::string> headed;
  for (const std::string& problem : problems)
    headed.push_back(IsOptionName(problem) ? problem : origin + ": " + problem);
  return FailEach(headed);
}

// One piece of the package: a source file, stored plain or word-encoded, as it is or in the
// stream.
struct PackagePiece {
  std::filesystem::path source;
  bool wordEncoded;
  long long sourceBytes;
  size_t entry;  // its row in the block's entries
  bool inStream = false;
  bool filtered = false;  // through the x86 filter, in the stream
};

struct Plan {
  BlockContents block;
  std::vector<PackagePiece> pieces;
  std::vector<std::string> labels;  // how messages name each row: its place in the manifest
};

// A manifest text in code page 437, or an error naming the key.
Result<std::string> ShownText(const std::string& key, const std::string& utf8) {
  auto text = Utf8ToCp437(utf8);
  if (!text.ok()) return Fail(key + " " + Quoted(utf8) + " " + text.error());
  return text;
}

Status PlanReleaser(const Manifest& manifest, Plan& plan) {
  auto releaser = ShownText(manifest.named.releaser, manifest.releaser);
  if (!releaser.ok()) return releaser.failure();
  if (releaser.value().size() > kReleaserFieldLength)
    return Fail(manifest.named.releaser + " " + Quoted(manifest.releaser) + " has " +
                std::to_string(releaser.value().size()) + " characters; at most " +
                std::to_string(kReleaserFieldLength));
  const std::string& name = releaser.value();
  TextView view{reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint8_t>(name.size())};
  FixedText<kReleaserFieldLength> field = EncodeReleaserField(view);
  std::memcpy(plan.block.releaserField.data(), field.chars, kReleaserFieldLength);
  return Ok();
}

// The date or the time line, in code page 437 and within a log row; named as messages name it.
Result<std::string> InformationLine(const std::string& key, const std::string& named,
                                    const std::string& written) {
  auto text = ShownText(named, written);
  if (!text.ok()) return text;
  if (auto fits = CheckInformationLine(named, key + ": ", text.value(), written); !fits.ok())
    return fits.failure();
  return text;
}

void PlanTexts(const Manifest& manifest, Plan& plan, std::vector<std::string>& problems) {
  if (auto releaser = PlanReleaser(manifest, plan); !releaser.ok())
    problems.push_back(releaser.error());
  auto date = InformationLine("date", manifest.named.date, manifest.date);
  if (date.ok())
    plan.block.dateText = date.value();
  else
    problems.push_back(date.error());
  auto time = InformationLine("time", manifest.named.time, manifest.time);
  if (time.ok())
    plan.block.timeText = time.value();
  else
    problems.push_back(time.error());
}

// The installer's own table check on the planned block, over a package of that length.
Status CheckPlannedTable(const Plan& plan, int32_t capacity, int32_t packageLength) {
  const BlockContents& block = plan.block;
  const std::vector<FileEntry> table = RowsOf(block.entries);
  const BlockPackage& p = block.package;
  const TableCheck check =
      CheckReleaseTable(table.data(), static_cast<int32_t>(table.size()), capacity, packageLength,
                        PackageShape{p.form, p.packedBytes, p.streamBytes});
  if (check.fault != TableFault::kNone)
    return Fail("the table would not pass the installer's own check (fault " +
                std::to_string(static_cast<int>(check.fault)) + " at " +
                (check.entry >= 1 && static_cast<size_t>(check.entry) <= plan.labels.size()
                     ? plan.labels[static_cast<size_t>(check.entry) - 1]
                     : "entry " + std::to_string(check.entry)) +
                ")");
  return Ok();
}

// Every entry's problems; the table's own check once each entry has passed. False when the
// table could not be planned, and nothing that reads its rows can run. With an entry that
// could not be read, each entry read is judged alone.
bool PlanEntries(const Manifest& manifest, int32_t capacity, long long stubBytes, Plan& plan,
                 std::vector<std::string>& problems) {
  const size_t before = problems.size();
  auto fail = [&](Failure failure) {
    problems.push_back(failure.message);
    return false;
  };
  const bool whole = manifest.read.table;
  if (manifest.entries.empty() && !whole) return false;
  if (manifest.entries.empty())
    return fail(
        Fail("the manifest has no entries: add an [[entry]] table with name and source for "
             "each file of the release"));
  if (whole && manifest.entries.size() > static_cast<size_t>(capacity))
    return fail(Fail("the table has " + std::to_string(manifest.entries.size()) +
                     " entries; the stub holds at most " + std::to_string(capacity)));
  std::vector<BlockEntry>& entries = plan.block.entries;
  for (size_t i = 0; i < manifest.entries.size(); ++i) {
    const ManifestEntry& m = manifest.entries[i];
    auto row = BlockEntryOf(m);
    plan.labels.push_back(EntryPlace(m));
    if (!row.ok()) problems.push_back(plan.labels.back() + ": " + row.error());
    entries.push_back(row.ok() ? row.value()
                               : BlockEntry{"", 0, 0, static_cast<uint8_t>(m.kind), kStoredEntry});
  }
  const bool namesValid = problems.size() == before;
  if (namesValid && whole)
    for (std::string& place : CheckEntryPlaces(entries, plan.labels))
      problems.push_back(std::move(place));

  long long offset = 0;
  for (size_t i = 0; i < manifest.entries.size(); ++i) {
    const ManifestEntry& m = manifest.entries[i];
    const std::string& where = plan.labels[i];
    BlockEntry& entry = entries[i];
    entry.packageOffset = static_cast<int32_t>(offset);
    if (m.kind != kDirectoryEntry) {
      auto source = OpenInputFile(m.source.string(), InputRules().Accepting(EmptyFile::kAccepted));
      if (!source.ok()) {
        problems.push_back(where + ": " + source.error());
        continue;
      }
      const uint64_t bytes = source.value().Size();
      bool encoded = IsWordEncoded(TextOf(entry.name));
      long long size = static_cast<long long>(bytes) * (encoded ? 2 : 1);
      if (size > kLargestSize)
        return fail(Fail(where + ": " + std::to_string(size) + " bytes in the package; at most " +
                         std::to_string(kLargestSize)));
      offset += size;
      if (stubBytes + offset > kLargestSize)
        return fail(Fail(where + ": the installer would pass " + std::to_string(kLargestSize) +
                         " bytes, the largest signed 32-bit size"));
      entry.size = static_cast<int32_t>(size);
      plan.pieces.push_back(PackagePiece{m.source, encoded, static_cast<long long>(bytes), i});
    }
  }
  if (!namesValid || !whole) return false;
  // The stub runs this same check before it writes anything: a table it would refuse is
  // never built.
  if (problems.size() == before)
    if (auto check = CheckPlannedTable(plan, capacity, static_cast<int32_t>(offset)); !check.ok())
      problems.push_back(check.error());
  return true;
}

Status PlanViewer(const Manifest& manifest, StubKind kind, const BuildRequest& request,
                  Plan& plan) {
  const std::string& named = manifest.named.viewer;
  auto viewer = ShownText(named, manifest.viewer);
  if (!viewer.ok()) return viewer.failure();
  const std::string text = UpperCase(viewer.value());
  const std::vector<BlockEntry>& entries = plan.block.entries;
  if (!ViewerInDestination(text, entries)) {
    // A viewer of the other target's entry was most likely meant for that target's table.
    for (const ManifestEntry& other : manifest.otherTargetEntries)
      if (other.kind != kDirectoryEntry && text == "\\" + UpperCase(other.name))
        return Fail(named + " " + Quoted(manifest.viewer) + " is " + EntryPlace(other) +
                    ", which has target = \"" + (kind == StubKind::kDos ? "host" : "dos") +
                    "\": " + (kind == StubKind::kDos ? "a DOS" : "a host") +
                    " installer does not install it; name one of its own entries, or drop "
                    "that target to install the entry with both");
    return Fail(named + " " + Quoted(manifest.viewer) + " " + kViewerRule);
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind != kDirectoryEntry &&
        "\\" + HostString(InstalledName(TextOf(entries[i].name))) == text)
      if (auto startable = CheckViewerFile(kind, text.substr(1), manifest.entries[i].source);
          !startable.ok() && !request.acceptAnyViewer)
        // A --viewer names its file itself; a manifest's viewer is told with its entry.
        return Fail((IsOptionName(named) ? "" : plan.labels[i] + ": ") + named + " " +
                    startable.error() +
                    "\n  (--accept-any-viewer takes it all the same; the installer then ends "
                    "without starting it)");
  plan.block.viewerName = text;
  return Ok();
}

// Whether the viewer names an entry whose name was refused: judging it would only repeat that.
bool ViewerIsRefusedEntry(const Manifest& manifest, const Plan& plan) {
  const std::string viewer = UpperCase(manifest.viewer);
  for (size_t i = 0; i < plan.block.entries.size(); ++i)
    if (plan.block.entries[i].name.empty() && viewer == "\\" + UpperCase(manifest.entries[i].name))
      return true;
  return false;
}

Status PlanBarStep(const Manifest& manifest, const BuildRequest& request, const std::string& origin,
                   Plan& plan) {
  size_t n = plan.block.entries.size();
  const std::string& named = manifest.named.barStep;
  double step = manifest.barStep ? *manifest.barStep : DefaultBarStep(n);
  if (auto status = CheckBarStep(step, n, named); !status.ok()) return status;
  if (auto warning = EmptyBarWarning(step, n, manifest.barStep ? named : "");
      warning && request.notes != nullptr)
    request.notes->push_back(IsOptionName(named) ? *warning : origin + ": " + *warning);
  plan.block.barStep = step;
  return Ok();
}

Status PlanPicture(const Manifest& manifest, const BlockContents& stubBlock,
                   const BuildRequest& request, Plan& plan) {
  plan.block.screenImage = stubBlock.screenImage;
  if (!manifest.picture) return Ok();
  const std::string path = manifest.picture->string();
  const std::string& named = manifest.named.picture;
  auto picture = ReadPictureFile(path);
  // The file's error starts with its path: after an option, as on the command line.
  if (!picture.ok()) return Fail(named + (IsOptionName(named) ? " " : ": ") + picture.error());
  if (request.notes != nullptr)
    for (const std::string& note : picture.value().notes)
      request.notes->push_back(named + " " + path + ": " + note);
  auto problems = PictureProblems(picture.value().image);
  if (!problems.empty() && !request.acceptAnyPicture) {
    std::string message = named + " " + path + " does not suit the installer";
    for (const std::string& p : problems) message += "\n  " + p;
    return Fail(message + "\n  (--accept-any-picture takes it all the same)");
  }
  plan.block.screenImage = picture.value().image;
  return Ok();
}

// Writes the package behind the stub copy, hashing it and taking the CRC the stub checks.
class PackageWriter {
 public:
  PackageWriter(int fd, Sha256& hash) : fd_(fd), hash_(hash) {}
  Status Write(const uint8_t* data, size_t size) {
    hash_.Add(std::span<const uint8_t>(data, size));
    crc_ = UpdatePackageCrc(crc_, data, static_cast<uint32_t>(size));
    bytes_ += size;
    return WriteAll(data, size);
  }
  uint32_t Crc() const { return PackageCrcValue(crc_); }
  uint64_t Bytes() const { return bytes_; }
  Status WriteAll(const uint8_t* data, size_t size) {
    if (int error = WriteAllBytes(fd_, data, size); error != 0)
      return Fail(std::string("cannot write the output: ") + std::strerror(error));
    return Ok();
  }

 private:
  int fd_;
  Sha256& hash_;
  uint32_t crc_ = kPackageCrcStart;
  uint64_t bytes_ = 0;  // of the package
};

// The bytes a piece puts in the package (each byte a word of that value, low byte first, for
// a word-encoded one), handed to take in pieces; take returns false once it wants no more.
// All of them: the source must still have the size it had when the build was planned.
using PieceBytes = std::function<Result<bool>(const uint8_t*, size_t)>;

Status ReadPiece(const PackagePiece& piece, const std::filesystem::path& linkFree,
                 const PieceBytes& take) {
  // Opened without waiting: a source that became a pipe or a device since the plan is
  // refused, not waited on.
  auto source = OpenInputFile(piece.source.string(),
                              InputRules().Accepting(EmptyFile::kAccepted).Beneath(linkFree));
  if (!source.ok()) return source.failure();
  const int fd = source.value().Descriptor();
  std::vector<char> buffer(1 << 16);
  std::vector<uint8_t> encoded;
  long long copied = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return Fail("cannot read " + ShownHostText(piece.source.string()) + ": " +
                  std::strerror(errno));
    const size_t got = static_cast<size_t>(n);
    if (got == 0) break;
    copied += static_cast<long long>(got);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    Result<bool> more = true;
    if (piece.wordEncoded) {
      encoded.assign(got * 2, 0);
      for (size_t i = 0; i < got; ++i) encoded[2 * i] = bytes[i];
      more = take(encoded.data(), encoded.size());
    } else {
      more = take(bytes, got);
    }
    if (!more.ok()) return more.failure();
    if (!more.value()) return Ok();
  }
  if (copied != piece.sourceBytes)
    return Fail(ShownHostText(piece.source.string()) +
                " changed size while the installer was built");
  return Ok();
}

// Which pieces go in the stream (those that shrink), with the stream's settings for the
// stub's decoder, the entries' storage and their offsets in their parts of the package. A
// stub that decodes no stream, compression "none", or no piece that shrinks: all stored.
Status PlanStream(Compression compression, const DecoderCapacity& decoder,
                  const BuildRequest& request, Plan& plan) {
  if (compression == Compression::kNone || decoder.windowBytes == 0) return Ok();
  uint64_t streamBytes = 0;
  ShrinkTrial trial;
  for (PackagePiece& piece : plan.pieces) {
    std::vector<uint8_t> head;
    if (auto read = ReadPiece(piece, request.linkFreeFolder,
                              [&](const uint8_t* bytes, size_t count) -> Result<bool> {
                                if (head.empty())
                                  head.assign(bytes, bytes + std::min(count, kExecutableHeadBytes));
                                return trial.Add(bytes, count);
                              });
        !read.ok())
      return read;
    piece.inStream = trial.Shrinks();
    // A word-encoded entry's bytes are words, no code.
    piece.filtered = decoder.unfilters && !piece.wordEncoded && IsX86Executable(head);
    if (piece.inStream) streamBytes += static_cast<uint64_t>(plan.block.entries[piece.entry].size);
  }
  StreamSettings settings;
  const bool any = std::any_of(plan.pieces.begin(), plan.pieces.end(),
                               [](const PackagePiece& p) { return p.inStream; });
  // A stream of nothing would only make an empty package a non-empty one.
  if (!any || streamBytes == 0 || !ChooseStreamSettings(decoder, streamBytes, settings)) {
    for (PackagePiece& piece : plan.pieces) piece.inStream = piece.filtered = false;
    return Ok();
  }
  BlockPackage& package = plan.block.package;
  package.form = kLzmaPackage;
  package.literalContextBits = settings.literalContextBits;
  package.literalPositionBits = settings.literalPositionBits;
  package.positionBits = settings.positionBits;
  package.windowBytes = settings.windowBytes;
  package.streamBytes = static_cast<int32_t>(streamBytes);
  for (const PackagePiece& piece : plan.pieces)
    if (piece.inStream)
      plan.block.entries[piece.entry].storage =
          piece.filtered ? kFilteredStreamEntry : kStreamEntry;
  // Each part's entries take their offsets from the ones before them in that part.
  int32_t stored = 0, decoded = 0;
  for (BlockEntry& e : plan.block.entries) {
    int32_t& offset = InStream(e.storage) ? decoded : stored;
    e.packageOffset = offset;
    offset += e.size;
  }
  return Ok();
}

// The finished installer in fd copied to the standard output.
Status CopyToStandardOutput(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return Fail(std::string("cannot read the output back: ") + std::strerror(errno));
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Fail(std::string("cannot read the output back: ") + std::strerror(errno));
    if (count == 0) return Ok();
    if (int error = WriteAllBytes(STDOUT_FILENO, chunk.data(), static_cast<size_t>(count));
        error != 0)
      return Fail(std::string("cannot write -o - to the standard output: ") + std::strerror(error));
  }
}

Status WriteOutput(const BuildRequest& request, std::vector<uint8_t> stub, const BlockPlace& place,
                   Plan& plan, const CommandInputs& inputs) {
  // The header is rewritten at the start once the package is written, which a pipe cannot
  // take: for the standard output the installer is made in the temporary folder first.
  const bool toStandardOutput = request.output == kStandardOutputName;
  // Renamed into place or removed by the end, whichever way this returns.
  auto made = TemporaryFile::Beside(
      toStandardOutput ? (std::filesystem::temp_directory_path() / "mksfx-build").string()
                       : request.output.string());
  if (!made.ok()) return made.failure();
  TemporaryFile& output = *made.value();
  const int fd = output.Descriptor();

  // The package's digest and CRC, and the stream's length, follow once it is written.
  WriteBlock(stub, place, plan.block);
  StoreStubImageDigests(stub, place);
  Sha256 hash;
  uint64_t total = 0;
  for (const BlockEntry& e : plan.block.entries) total += static_cast<uint64_t>(e.size);
  if (request.progress != nullptr) request.progress->SetTotal(total);
  PackageWriter writer(fd, hash);
  if (auto status = writer.WriteAll(stub.data(), stub.size()); !status.ok())
    return status.failure();
  // The stored entries first, then the stream of the others.
  const auto packed = [&](const uint8_t* bytes, size_t count) -> Result<bool> {
    if (request.progress != nullptr) request.progress->Advance(count);
    if (auto written = writer.Write(bytes, count); !written.ok()) return written.failure();
    return true;
  };
  for (const PackagePiece& piece : plan.pieces)
    if (!piece.inStream)
      if (auto status = ReadPiece(piece, request.linkFreeFolder, packed); !status.ok())
        return status.failure();
  BlockPackage& package = plan.block.package;
  if (package.form == kLzmaPackage) {
    const StreamSettings settings{package.literalContextBits, package.literalPositionBits,
                                  package.positionBits, package.windowBytes};
    auto encoder = std::make_unique<StreamEncoder>(
        settings, [&](const uint8_t* bytes, size_t count) { return writer.Write(bytes, count); });
    const auto pack = [&](const uint8_t* bytes, size_t count) {
      return encoder->Add(bytes, count);
    };
    for (const PackagePiece& piece : plan.pieces) {
      if (!piece.inStream) continue;
      X86Encoding filter(pack);
      if (auto status = ReadPiece(piece, request.linkFreeFolder,
                                  [&](const uint8_t* bytes, size_t count) -> Result<bool> {
                                    if (request.progress != nullptr)
                                      request.progress->Advance(count);
                                    auto added = piece.filtered ? filter.Add(bytes, count)
                                                                : pack(bytes, count);
                                    if (!added.ok()) return added.failure();
                                    return true;
                                  });
          !status.ok())
        return status.failure();
      if (auto status = filter.Finish(); !status.ok()) return status.failure();
    }
    if (auto status = encoder->Finish(); !status.ok()) return status.failure();
    if (encoder->PackedBytes() > static_cast<uint64_t>(kLargestSize))
      return Fail("the stream passes " + std::to_string(kLargestSize) + " bytes");
    package.packedBytes = static_cast<int32_t>(encoder->PackedBytes());
  }
  const uint64_t packageBytes = writer.Bytes();
  if (stub.size() + packageBytes > static_cast<uint64_t>(kLargestSize))
    return Fail("the installer would pass " + std::to_string(kLargestSize) +
                " bytes, the largest signed 32-bit size");
  if (auto check = CheckPlannedTable(plan, place.tableCapacity, static_cast<int32_t>(packageBytes));
      !check.ok())
    return check.failure();
  // The block again, with them: the header's digest covers them.
  plan.block.packageDigest = hash.Finish();
  package.crc = writer.Crc();
  WriteBlock(stub, place, plan.block);
  StoreStubImageDigests(stub, place);
  if (::pwrite(fd, stub.data(), stub.size(), 0) != static_cast<ssize_t>(stub.size()))
    return Fail(std::string("cannot write the output: ") + std::strerror(errno));
  if (request.summary != nullptr) {
    request.summary->entries = plan.block.entries.size();
    request.summary->installedBytes = 0;
    for (const PackagePiece& piece : plan.pieces)
      request.summary->installedBytes += static_cast<uint64_t>(piece.sourceBytes);
    request.summary->installerBytes = stub.size() + packageBytes;
    request.summary->packageBytes = packageBytes;
    request.summary->streamEntries = static_cast<size_t>(std::count_if(
        plan.pieces.begin(), plan.pieces.end(), [](const PackagePiece& p) { return p.inStream; }));
  }
  if (toStandardOutput) return CopyToStandardOutput(fd);
  if (auto finished = output.Finish(0777); !finished.ok()) return finished;
  // The output's name may lead to an input by now.
  if (auto distinct = inputs.RefuseOutput("-o", request.output.string()); !distinct.ok())
    return distinct;
  return output.Rename();
}

// The files the build reads: the output must be none of them, or the rename at the end would
// put the installer in its place.
CommandInputs BuildInputs(const Manifest& m, const BuildRequest& request) {
  CommandInputs inputs("the installer");
  inputs.Add("the stub", request.stub.string());
  if (request.manifest == kStandardInputName)
    inputs.AddStandardInput("the manifest");
  else if (!request.manifest.empty())
    inputs.Add("the manifest", request.manifest.string());
  if (m.picture) inputs.Add("the picture", m.picture->string());
  for (size_t i = 0; i < m.entries.size(); ++i)
    if (m.entries[i].kind != kDirectoryEntry)
      inputs.Add("the source of " + EntryPlace(m.entries[i]), m.entries[i].source.string());
  return inputs;
}

}  // namespace

double DefaultBarStep(size_t entries) {
  return entries == 0 ? 0.0 : static_cast<double>(kBarCells / entries);
}

std::vector<std::string> ReleaseValueProblems(const Manifest& values, const BuildRequest& request) {
  Plan plan;
  std::vector<std::string> problems;
  PlanTexts(values, plan, problems);
  if (values.barStep)
    if (auto step = CheckBarStep(*values.barStep, 0, values.named.barStep); !step.ok())
      problems.push_back(step.error());
  if (auto picture = PlanPicture(values, BlockContents{}, request, plan); !picture.ok())
    problems.push_back(picture.error());
  return problems;
}

Status BuildInstaller(const BuildRequest& request) {
  // The stub's kind picks the manifest's target; a stub that cannot be read is told below.
  auto manifest = ReadManifest(request.manifest, KindOfStubFile(request.stub.string()));
  if (!manifest.ok()) return HeadEach(manifest.failure(), request.manifest.string() + ": ");
  return BuildInstallerFromManifest(manifest.value(), request.manifest.string(), request);
}

Status BuildInstallerFromManifest(const Manifest& m, const std::string& origin,
                                  const BuildRequest& request) {
  const CommandInputs inputs = BuildInputs(m, request);
  if (auto distinct = inputs.RefuseOutput("-o", request.output.string()); !distinct.ok())
    return distinct;
  // The stub is read as the installers made from it will be: its image, its block where the
  // stub reads it.
  auto stub = ReadInstallerFile(request.stub.string());
  if (!stub.ok()) return Fail("stub: " + stub.error());
  const BlockPlace place = stub.value().place;
  const BlockContents& stubBlock = stub.value().block;

  Plan plan;
  plan.block.stubImageSize = static_cast<int32_t>(stub.value().stubImage.size());
  // Every problem of the manifest is told in one run, each on a line of its own.
  std::vector<std::string> problems = m.shapeProblems;
  auto note = [&](Status status) {
    if (!status.ok()) problems.push_back(status.error());
  };
  PlanTexts(m, plan, problems);
  auto stubBytes = static_cast<long long>(stub.value().stubImage.size());
  if (stub.value().stub.kind == StubKind::kDos && request.notes != nullptr)
    if (auto problem = DosProgramNameProblem(request.output.filename().string()))
      request.notes->push_back("warning: -o " + request.output.string() + ": " + *problem);
  const bool planned = PlanEntries(m, place.tableCapacity, stubBytes, plan, problems);
  if (planned && stub.value().stub.kind == StubKind::kDos && request.notes != nullptr)
    for (const std::string& warning : DriverNameWarnings(plan.block.entries, plan.labels))
      request.notes->push_back(origin + ": " + warning);
  // A refused name leaves its row in place: the step and the viewer are judged all the same.
  const bool rowsStand =
      m.read.table && !m.entries.empty() && plan.block.entries.size() == m.entries.size();
  if (m.read.viewer && (planned || (rowsStand && !ViewerIsRefusedEntry(m, plan))))
    note(PlanViewer(m, stub.value().stub.kind, request, plan));
  if (rowsStand && m.read.barStep)
    note(PlanBarStep(m, request, origin, plan));
  else if (m.read.barStep && m.barStep)  // no count to judge it by: what no count allows
    note(CheckBarStep(*m.barStep, 0, m.named.barStep));
  note(PlanPicture(m, stubBlock, request, plan));
  if (!problems.empty()) return HeadUnlessOption(problems, origin);
  const Compression compression =
      request.compression.value_or(m.compression.value_or(Compression::kLzma));
  if (auto s = PlanStream(compression, stubBlock.decoder, request, plan); !s.ok()) return s;
  return WriteOutput(request, std::move(stub.value().stubImage), place, plan, inputs);
}
