// `mksfx build`: a manifest and a stub become an installer file, after every invariant the
// stub relies on but does not check has been checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/progress_line.h"
#include "tools/common/result.h"
#include "tools/manifests/manifest.h"

// What a build made, for its summary line.
struct BuildSummary {
  size_t entries = 0;
  uint64_t installedBytes = 0;  // the files as they install
  uint64_t installerBytes = 0;  // the whole installer file
  uint64_t packageBytes = 0;    // the part behind the stub
  size_t streamEntries = 0;     // entries in the LZMA stream
};

struct BuildRequest {
  std::filesystem::path manifest;
  std::filesystem::path output;
  std::filesystem::path stub;
  bool acceptAnyPicture = false;  // take a picture that misses the installer's places
  bool acceptAnyViewer = false;   // take a viewer the installer cannot start
  // Set (--from without --dereference): the sources, which lie beneath it, are read through
  // no symbolic link at any depth below it.
  std::filesystem::path linkFreeFolder;
  std::vector<std::string>* notes = nullptr;  // remarks that do not stop the build
  ProgressLine* progress = nullptr;           // told of the entries' bytes packed
  // Set (--compression): overrides the manifest's; neither set is lzma.
  std::optional<Compression> compression;
  BuildSummary* summary = nullptr;  // filled once the installer is written
};

// Writes the output through a temporary file in its folder, renamed at the end, so that a
// failure leaves no output behind; the result is executable and the same inputs give the
// same bytes.
Status BuildInstaller(const BuildRequest& request);

// The same from a manifest in memory (request.manifest unused); origin heads its messages.
Status BuildInstallerFromManifest(const Manifest& manifest, const std::string& origin,
                                  const BuildRequest& request);

// The problems of the release's values that no table is needed to judge: the texts, a bar
// step below 0 or not finite, the picture. For a folder whose problems leave no table.
std::vector<std::string> ReleaseValueProblems(const Manifest& values, const BuildRequest& request);

// The bar step used when the manifest gives none: the largest whole step with
// step x entries <= 25.
double DefaultBarStep(size_t entries);
