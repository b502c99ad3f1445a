// mksfx: the builder's command line. `mksfx build` turns a release manifest into an
// installer: a copy of the stub with its release block filled in, then the package; the
// other commands (tools/commands/) read, check, unpack and picture installers.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/commands/commands.h"
#include "tools/installer_build.h"
#include "tools/manifest.h"

namespace {

// The stub built beside this program.
std::filesystem::path StubBesideMe() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "sfx-stub";
  return self.parent_path() / "sfx-stub";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"mksfx - builds self-extracting installers for text-mode PC releases"};
  app.require_subcommand(1);
  app.footer(
      std::string("mksfx build MANIFEST -o OUTPUT [--stub STUB] [--accept-any-picture]\n\n") +
      kManifestHelp);

  BuildRequest request;
  request.stub = StubBesideMe();
  CLI::App* build = app.add_subcommand(
      "build", "Write OUTPUT: the stub with the manifest's release block, then the package");
  build->add_option("MANIFEST", request.manifest, "the release manifest (TOML, see below)")
      ->required();
  build
      ->add_option("-o,--output", request.output,
                   "the installer to write; written under a temporary name in its folder and "
                   "renamed at the end, so a failed build leaves none")
      ->required();
  build->add_option("--stub", request.stub, "the installer stub to copy")->capture_default_str();
  build->add_flag("--accept-any-picture", request.acceptAnyPicture,
                  "take a picture even when it misses the markers, labels or blank places "
                  "the installer needs (it must still have 4000 bytes)");
  build->footer(kManifestHelp);

  int exitCode = 0;
  AddListCommand(app, exitCode);
  AddVerifyCommand(app, exitCode);
  AddExtractCommand(app, exitCode);
  AddPreviewCommand(app, exitCode);
  AddPictureCommand(app, exitCode);

  CLI11_PARSE(app, argc, argv);

  if (build->parsed()) {
    std::vector<std::string> notes;
    request.notes = &notes;
    Status status = BuildInstaller(request);
    for (const std::string& note : notes) std::fprintf(stderr, "mksfx build: %s\n", note.c_str());
    if (!status.ok()) {
      std::fprintf(stderr, "mksfx build: %s\n", status.error().c_str());
      return 1;
    }
  }
  return exitCode;
}
