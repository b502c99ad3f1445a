// A shipped stub is read like an installer with an empty package, then compared around the
// block, which differs in every installer.
#include "tools/installers/shipped_stubs.h"

#include <algorithm>

#include "tools/installers/program_folder.h"

// Finds the stubs at hand and holds an installer's stub image up against each in turn. Both checks
// read the stubs from disk again on each call and pass over those that cannot be read, so where no
// stub is found the first gives Ok and the second no path. The first looks at kind, length and
// block place alone; the second also compares the bytes on both sides of the block.
std::vector<std::filesystem::path> ShippedStubPaths() {
  std::vector<std::filesystem::path> paths;
  for (const char* name : {"sfx-stub", "SFXSTUB.EXE"})
    if (auto stub = FindStub(name); stub.ok()) paths.push_back(stub.value());
  return paths;
}

namespace {

Result<InstallerFile> ReadShippedStub(const std::filesystem::path& path) {
  auto file = OpenFileSource(path.string());
  if (!file.ok()) return file.failure();
  return ReadInstaller(*file.value(), path.string());
}

}  // namespace

Status CheckKnownBlockPlace(const InstallerFile& installer) {
  for (const std::filesystem::path& path : ShippedStubPaths()) {
    auto stub = ReadShippedStub(path);
    if (!stub.ok()) continue;
    const InstallerFile& shipped = stub.value();
    // An error needs the same kind and length but another block place: if a shipped stub of 40000
    // bytes keeps its block at 9000, an installer stub of that kind and length with its block at
    // 9500 fails, while one of 41000 bytes is not judged by it.
    if (shipped.stub.kind != installer.stub.kind ||
        shipped.stubImage.size() != installer.stubImage.size() ||
        shipped.place.offset == installer.place.offset)
      continue;
    return Fail(installer.path + " has its release block at byte " +
                std::to_string(installer.place.offset) + ", but the " +
                StubKindName(shipped.stub.kind) + " stub of its length keeps it at byte " +
                std::to_string(shipped.place.offset) + ": the stub reads a block that is " +
                "not shown, and the one found is a decoy");
  }
  return Ok();
}

std::optional<std::filesystem::path> ShippedStubOf(const InstallerFile& installer) {
  const std::vector<uint8_t>& image = installer.stubImage;
  const size_t block = installer.place.offset;
  const size_t blockEnd = block + BlockBytes(installer.place.tableCapacity);
  for (const std::filesystem::path& path : ShippedStubPaths()) {
    auto stub = ReadShippedStub(path);
    if (!stub.ok()) continue;  // not built on this machine, or not there
    const std::vector<uint8_t>& shipped = stub.value().stubImage;
    // Equal sizes are a precondition of the comparisons below, which step through the shipped
    // image by the installer's length and offsets.
    if (shipped.size() != image.size() || stub.value().place.offset != block ||
        stub.value().place.tableCapacity != installer.place.tableCapacity)
      continue;
    if (std::equal(image.begin(), image.begin() + static_cast<long>(block), shipped.begin()) &&
        std::equal(image.begin() + static_cast<long>(blockEnd), image.end(),
                   shipped.begin() + static_cast<long>(blockEnd)))
      return path;
  }
  return std::nullopt;
}
