// An installer file as the builder's commands read it: its bytes, where its release block
// lies and what the block holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/release_block_io.h"
#include "tools/result.h"

struct InstallerFile {
  std::string path;
  std::vector<uint8_t> bytes;
  BlockPlace place;
  BlockContents block;
};

// Reads the file and finds its one release block; an error names the file.
Result<InstallerFile> ReadInstallerFile(const std::string& path);

// The bytes behind the stub image (none when the file is shorter than the image).
size_t PackageBytesInFile(const InstallerFile& installer);

// The sum of the file entries' sizes: what the table needs of the package.
long long BytesTheTableNeeds(const BlockContents& block);

// The name a file entry installs as: a word-encoded name ends in "C" instead of "_".
std::string InstalledName(const std::string& name);
bool IsWordEncoded(const std::string& name);
