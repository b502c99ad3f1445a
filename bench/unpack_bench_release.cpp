// Generates the benchmark's release on disk and its file table.
#include "bench/unpack_bench_release.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kLargeShare = 0.75;  // of the total bytes; the small files share the rest

// Cheap incompressible bytes (xorshift), so no peer gains by its format.
struct ByteSource {
  uint64_t state;
  void Fill(std::vector<char>& buffer) {
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::memcpy(&buffer[i], &state, 8);
    }
  }
};

bool AddEntry(ReleaseBlock& block, const std::string& name, int64_t offset, int64_t size,
              uint8_t kind) {
  if (block.entryCount >= block.tableCapacity) {
    std::fprintf(stderr, "the table holds only %d entries\n", block.tableCapacity);
    return false;
  }
  FileEntry& e = block.table[block.entryCount++];
  Assign(e.name, Lit(name.c_str()));
  e.packageOffset = static_cast<int32_t>(offset);
  e.size = static_cast<int32_t>(size);
  e.kind = kind;
  return true;
}

// One file of the tree, appended to the package too.
bool WriteFileAndPackage(const fs::path& path, int64_t size, ByteSource& bytes,
                         std::ofstream& package) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> chunk(1 << 20);
  for (int64_t left = size; left > 0;) {
    int64_t n = left < static_cast<int64_t>(chunk.size()) ? left : chunk.size();
    bytes.Fill(chunk);
    out.write(chunk.data(), n);
    package.write(chunk.data(), n);
    left -= n;
  }
  if (!out || !package) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool MakeBenchRelease(const std::string& workDirectory, int64_t totalBytes, const BenchShape& shape,
                      ReleaseBlock& block, BenchRelease& release) {
  std::memset(&block, 0, sizeof block);
  block.tableCapacity = kTableCapacity;
  fs::path work = workDirectory;
  fs::path source = work / "SRC";
  std::error_code error;
  fs::remove_all(source, error);
  fs::create_directories(source, error);
  if (error) {
    std::fprintf(stderr, "cannot make %s: %s\n", source.c_str(), error.message().c_str());
    return false;
  }
  release.sourceDirectory = source.string();
  release.installerPath = (work / "INSTALL.EXE").string();
  std::ofstream installer(release.installerPath, std::ios::binary | std::ios::trunc);
  installer.write(std::vector<char>(kBenchStubImageSize, 'S').data(), kBenchStubImageSize);

  ByteSource bytes{0x9E3779B97F4A7C15ull};
  int64_t offset = 0;
  // Large files first: after the first directory entry every file lands in a directory.
  const int64_t largeSize = static_cast<int64_t>(totalBytes * kLargeShare) / shape.largeFiles;
  for (int32_t i = 1; i <= shape.largeFiles; ++i) {
    std::string name = "BIG" + std::to_string(i) + ".BIN";
    if (!WriteFileAndPackage(source / name, largeSize, bytes, installer) ||
        !AddEntry(block, name, offset, largeSize, kFileEntry))
      return false;
    offset += largeSize;
  }
  const int32_t smallCount = shape.directories * shape.smallFilesPerDirectory;
  const int64_t smallBytes = totalBytes - offset;
  const int64_t averageSmall = smallBytes / smallCount;
  int32_t written = 0;
  for (int32_t d = 1; d <= shape.directories; ++d) {
    std::string dir = "DIR" + std::to_string(d);
    fs::create_directories(source / dir, error);
    if (error || !AddEntry(block, dir, offset, 0, kDirectoryEntry)) return false;
    for (int32_t f = 1; f <= shape.smallFilesPerDirectory; ++f, ++written) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.DAT", f);
      // Sizes spread from a quarter to seven quarters of the average; the last file takes
      // what is left so that the total is exact.
      int64_t size = averageSmall / 4 + (written * 7919 % 1000) * averageSmall * 6 / 4 / 1000;
      if (written == smallCount - 1) size = totalBytes - offset;
      if (!WriteFileAndPackage(source / dir / name, size, bytes, installer) ||
          !AddEntry(block, name, offset, size, kFileEntry))
        return false;
      offset += size;
    }
  }
  installer.close();
  release.packageBytes = offset;
  release.largeFiles = shape.largeFiles;
  release.smallFiles = smallCount;
  release.directories = shape.directories;
  return static_cast<bool>(installer);
}
