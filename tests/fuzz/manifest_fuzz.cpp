// Fuzz target: the release manifest, any bytes as the TOML file's contents.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/manifests/manifest.h"

namespace {

// The reader takes a file, as mksfx does: each input is written to one in this process's own
// folder, which goes when the process ends.
struct ScratchFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("sfx-manifest-fuzz-" + std::to_string(getpid()));
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

std::filesystem::path ManifestFile() {
  static const ScratchFolder folder;
  return folder.path / "release.toml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = ManifestFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  // Read for each target: the same checks, each target's own entries.
  for (StubKind target : {StubKind::kHost, StubKind::kDos}) {
    auto manifest = ReadManifest(file, target);
    if (!manifest.ok()) {
      if (manifest.failure().message.empty()) std::abort();  // every refusal says why
      continue;
    }
    // Files come from a source beside the manifest; directories have none.
    for (const ManifestEntry& entry : manifest.value().entries) {
      if ((entry.kind == kFileEntry) == entry.source.empty()) std::abort();
      if (entry.only && *entry.only != target) std::abort();
    }
  }
  return 0;
}
