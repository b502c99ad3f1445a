// The release manifest that `mksfx build` reads: a TOML file naming the release's values
// and its entries in table order, source paths relative to the manifest's folder. One
// manifest may serve both targets: [dos] and [host] tables override release values, and an
// entry may be for one target only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "release/release_block.h"
#include "tools/common/result.h"
#include "tools/manifests/stub_kind.h"

struct ManifestEntry {
  std::string name;  // as written (UTF-8)
  EntryKind kind = kFileEntry;
  std::filesystem::path source;  // files only, resolved against the manifest's folder
  int line = 0;                  // where the entry starts, for messages
  std::optional<StubKind> only;  // the one target it installs with; none: both
  // Where messages find it: its place among the manifest's [[entry]] tables (from 1), which
  // is not its row in a target's table when entries are for one target; for an entry of a
  // --from folder (number 0), the path of its file or folder.
  size_t number = 0;
  std::filesystem::path found;
};

// How the package holds the files: in one LZMA stream where they shrink, or all stored.
enum class Compression : uint8_t { kLzma, kNone };

// How messages name each release value: by its manifest key, or by the option a --from build
// took it from.
struct ValueNames {
  std::string releaser = "releaser", date = "date", time = "time", viewer = "viewer",
              barStep = "bar_step", picture = "picture";
};

// The manifest as one target's build sees it: the target's own values in place of the top
// level's, and only the entries it installs.
struct Manifest {
  std::string releaser, date, time, viewer;  // UTF-8 as written
  std::optional<double> barStep;
  std::optional<Compression> compression;
  std::optional<std::filesystem::path> picture;  // resolved against the manifest's folder
  std::vector<ManifestEntry> entries;
  // The entries for the other target only, which messages may need to name.
  std::vector<ManifestEntry> otherTargetEntries;
  // Problems of the manifest's own shape (an unknown key, a value of the wrong type, an entry
  // that cannot be read), one line each: the build fails with them, told with whatever the
  // rules find in the rest.
  std::vector<std::string> shapeProblems;
  // Which values the rules may judge: one those problems left unknown is not judged, nor
  // are the table's places and count when an entry could not be read.
  struct Read {
    bool viewer = true, barStep = true, table = true;
  } read;
  ValueNames named;
};

// Parses the file for a build of target; a file that cannot be read or a TOML error is an
// error. A missing or unknown key or a value of the wrong type, in the other target's table
// and entries too, is one of shapeProblems, naming the key and the line.
Result<Manifest> ReadManifest(const std::filesystem::path& file, StubKind target);

// The manifest format, for the command line's help.
extern const char kManifestHelp[];
