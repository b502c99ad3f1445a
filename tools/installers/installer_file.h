// An installer file as the builder's commands read it: only its stub image, where the
// stub's release block lies in it and what the block holds; the package stays on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/common/byte_source.h"
#include "tools/common/result.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/stub_image.h"

struct InstallerFile {
  std::string path;
  uint64_t fileBytes = 0;
  StubExtent stub{};
  std::vector<uint8_t> stubImage;  // the file's first stub.imageBytes bytes
  BlockPlace place{};              // within the stub image, so within the file
  BlockContents block;
};

// Reads the stub image and finds its one release block as the stub finds it; an error
// names the installer. Reads nothing of the package.
Result<InstallerFile> ReadInstaller(const ByteSource& file, const std::string& name);
// The same for a file the user names, and the block where a stub this mksfx ships of the
// same kind and length keeps it (CheckKnownBlockPlace).
Result<InstallerFile> ReadInstallerFile(const std::string& path);
// The same for a file already open, for a command that goes on reading it.
Result<InstallerFile> ReadInstallerFile(const FileSource& file);
// The same over bytes in memory (for the fuzzers).
Result<InstallerFile> ReadInstallerBytes(std::span<const uint8_t> bytes, const std::string& name);

// The bytes behind the stub image.
uint64_t PackageBytesInFile(const InstallerFile& installer);
