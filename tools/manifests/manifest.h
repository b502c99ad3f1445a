// The release manifest that `mksfx build` reads: a TOML file naming the release's values
// and its entries in table order, source paths relative to the manifest's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "release/release_block.h"
#include "tools/common/result.h"

struct ManifestEntry {
  std::string name;  // as written (UTF-8)
  EntryKind kind = kFileEntry;
  std::filesystem::path source;  // files only, resolved against the manifest's folder
  int line = 0;                  // where the entry starts, for messages
};

// How the package holds the files: in one LZMA stream where they shrink, or all stored.
enum class Compression : uint8_t { kLzma, kNone };

struct Manifest {
  std::string releaser, date, time, viewer;  // UTF-8 as written
  std::optional<double> barStep;
  std::optional<Compression> compression;
  std::optional<std::filesystem::path> picture;  // resolved against the manifest's folder
  std::vector<ManifestEntry> entries;
};

// Parses the file; a TOML error, a missing or unknown key or a value of the wrong type is
// an error that names the key and the line.
Result<Manifest> ReadManifest(const std::filesystem::path& file);

// The manifest format, for the command line's help.
extern const char kManifestHelp[];
