// sfx-seal: the stub's post-link step. Records the stub file's own length as the package
// offset, where the block lies, and the digests of its regions and of the package it carries
// (none yet), so the bare stub is a valid installer with nothing appended.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/common/input_file.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfx-seal STUB\n");
    return 2;
  }
  const std::string path = argv[1];
  auto file = ReadInputFile(path);
  if (!file.ok()) {
    std::fprintf(stderr, "sfx-seal: %s\n", file.error().c_str());
    return 1;
  }
  std::vector<uint8_t>& bytes = file.value();
  auto place = FindReleaseBlock(bytes);
  if (!place.ok()) {
    std::fprintf(stderr, "sfx-seal: %s %s\n", path.c_str(), place.error().c_str());
    return 1;
  }
  BlockContents block = ReadBlock(bytes, place.value());
  block.stubImageSize = static_cast<int32_t>(bytes.size());
  block.packageDigest = Sha256().Finish();
  WriteBlock(bytes, place.value(), block);
  StoreStubImageDigests(bytes, place.value());

  struct stat info;
  const std::string temporary = path + ".sealing";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out || stat(path.c_str(), &info) != 0 || chmod(temporary.c_str(), info.st_mode) != 0 ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "sfx-seal: cannot rewrite %s\n", path.c_str());
    return 1;
  }
  return 0;
}
