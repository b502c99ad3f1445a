// `mksfx build --from DIR`: the manifest a folder stands for. Its files in name order, then
// each folder inside it as a directory entry followed by that folder's files in name order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/common/result.h"
#include "tools/manifests/manifest.h"
#include "tools/manifests/viewer_program.h"

struct FolderRelease {
  std::filesystem::path folder;
  std::string releaser;               // may stay empty
  std::optional<std::string> date;    // default: the newest file's, as DD-MM-YY
  std::optional<std::string> time;    // default: the newest file's, as HH:MM
  std::optional<std::string> viewer;  // default: the one file on top the target can start
  std::optional<double> barStep;
  std::optional<std::filesystem::path> picture;
  StubKind stubKind = StubKind::kHost;  // whose programs the default viewer is chosen from
  bool dereference = false;  // pack what symbolic links point to instead of refusing them
};

// Every name must be an 8.3 name; a folder inside a folder is refused, since the installer
// creates every directory directly under the destination, and so is a symbolic link unless
// dereference asks to follow links. Times are local.
Result<Manifest> ManifestFromFolder(const FolderRelease& release);

// How messages name the release's values: the options given, the keys for the defaults.
ValueNames FolderValueNames(const FolderRelease& release);
