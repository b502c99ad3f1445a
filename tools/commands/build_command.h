// `mksfx build MANIFEST -o OUTPUT` and `mksfx build --from DIR -o OUTPUT`: its options and
// its one function.
#pragma once

#include <string>

#include "tools/common/result.h"
#include "tools/installers/installer_build.h"
#include "tools/manifests/folder_manifest.h"

struct BuildOptions {
  BuildRequest request;  // its stub empty: the target's, found beside mksfx
  std::string target = "host";
  FolderRelease folder;
  bool fromManifest = false;  // request.manifest was given
  bool fromFolder = false;    // folder.folder was given (--from)
  std::string compression;    // empty: the manifest's, else lzma or none
  bool quiet = false;
};

// The build with its notes reported and, on a terminal, one line on what it wrote.
Status RunBuild(const BuildOptions& options);
