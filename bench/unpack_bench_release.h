// The benchmark's release: a generated tree of a few large files and a few thousand small
// ones, the file table that describes it and the installer file that carries it.
#pragma once

#include <cstdint>
#include <string>

#include "release/release_block.h"

struct BenchRelease {
  std::string sourceDirectory;  // host tree: what cp -r and the peers pack
  std::string installerPath;    // stub filler of kBenchStubImageSize bytes + package
  int64_t packageBytes;
  int32_t largeFiles;
  int32_t smallFiles;
  int32_t directories;
};

// How the bytes are spread: a quarter over the small files, the rest over the large ones.
struct BenchShape {
  int32_t largeFiles;
  int32_t directories;
  int32_t smallFilesPerDirectory;
};
// Thousands of entries, as only the benchmark's own build of the engine holds them.
constexpr BenchShape kManyFiles = {4, 6, 500};
// Few enough entries for the stubs that mksfx builds.
constexpr BenchShape kFewFiles = {1, 4, 50};

// Bytes standing in for the stub's image in front of the package.
constexpr int32_t kBenchStubImageSize = 23264;

// Writes the tree below workDirectory/SRC and the installer workDirectory/INSTALL.EXE, and
// fills block with the matching table. false (with a message) on a host failure.
bool MakeBenchRelease(const std::string& workDirectory, int64_t totalBytes, const BenchShape& shape,
                      ReleaseBlock& block, BenchRelease& release);
