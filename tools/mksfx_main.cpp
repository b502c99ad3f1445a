// mksfx: the builder's command line. `mksfx build` turns a release manifest into an
// installer: a copy of the stub with its release block filled in, then the package; the
// other commands (tools/commands/) read, check, unpack and picture installers.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/commands/commands.h"
#include "tools/folder_manifest.h"
#include "tools/installer_build.h"
#include "tools/manifest.h"
#include "tools/program_folder.h"

int main(int argc, char** argv) {
  CLI::App app{"mksfx - builds self-extracting installers for text-mode PC releases"};
  app.require_subcommand(1);
  // Set after the commands are added: a command takes over its parent's footer.
  const std::string footer =
      (std::string("mksfx build MANIFEST -o OUTPUT [--target host|dos] [--stub STUB] "
                   "[--accept-any-picture]\n"
                   "mksfx build --from DIR -o OUTPUT [--releaser NAME] [--date D] "
                   "[--time T] [--viewer NAME] [--bar-step S] [--picture FILE]\n"
                   "mksfx COMMAND --help explains each command.\n\n") +
       kManifestHelp);

  BuildRequest request;
  std::string target = "host";
  CLI::App* build = app.add_subcommand(
      "build", "Write an installer: the stub with the release's block, then the package");
  CLI::Option* manifestOption =
      build->add_option("MANIFEST", request.manifest, "the release manifest (TOML, see below)");
  build
      ->add_option("-o,--output", request.output,
                   "the installer to write; written under a temporary name in its folder and "
                   "renamed at the end, so a failed build leaves none")
      ->required();
  build
      ->add_option("--target", target,
                   "host: an installer for this machine's terminal; dos: an MS-DOS .EXE for a "
                   "386 or later (its stub is SFXSTUB.EXE beside mksfx)")
      ->check(CLI::IsMember({"host", "dos"}))
      ->capture_default_str();
  build->add_option("--stub", request.stub, "the installer stub to copy, instead of the target's");
  build->add_flag("--accept-any-picture", request.acceptAnyPicture,
                  "take a picture even when it misses the markers, labels or blank places "
                  "the installer needs (it must still be a screen image or ANSI art)");
  FolderRelease folder;
  CLI::Option* from = build->add_option(
      "--from", folder.folder,
      "build from a folder instead of a manifest: its files in name order, then each folder "
      "in it as a directory entry followed by its files (one level of folders; deeper ones "
      "are refused, since the installer makes every directory directly under the "
      "destination). Every name must be an 8.3 name; one ending in \"_\" is stored "
      "word-encoded");
  from->excludes(manifestOption);
  build->add_option("--releaser", folder.releaser, "with --from: the releaser (default: none)")
      ->needs(from);
  build
      ->add_option("--date", folder.date,
                   "with --from: the release date (default: the newest file's, DD-MM-YY)")
      ->needs(from);
  build
      ->add_option("--time", folder.time,
                   "with --from: the release time (default: the newest file's, HH:MM)")
      ->needs(from);
  build
      ->add_option("--viewer", folder.viewer,
                   "with --from: the program started at the end, a file at the folder's top "
                   "(default: the only .EXE, .COM or .BAT there)")
      ->needs(from);
  build
      ->add_option("--bar-step", folder.barStep,
                   "with --from: progress-bar cells per entry (default: the largest whole "
                   "step with step x entries <= 25)")
      ->needs(from);
  build
      ->add_option("--picture", folder.picture,
                   "with --from: a 4000-byte screen image or ANSI art (.ANS) (default: the "
                   "stub's built-in picture)")
      ->needs(from);
  build->footer(kManifestHelp);

  int exitCode = 0;
  AddListCommand(app, exitCode);
  AddVerifyCommand(app, exitCode);
  AddExtractCommand(app, exitCode);
  AddPreviewCommand(app, exitCode);
  AddPictureCommand(app, exitCode);
  AddRecordCommand(app, exitCode);

  app.footer(footer);
  CLI11_PARSE(app, argc, argv);
  if (request.stub.empty())
    request.stub = BesideThisProgram(target == "dos" ? "SFXSTUB.EXE" : "sfx-stub");

  if (build->parsed()) {
    std::vector<std::string> notes;
    request.notes = &notes;
    Status status = Ok();
    if (from->count() > 0) {
      auto manifest = ManifestFromFolder(folder);
      status = manifest.ok()
                   ? BuildInstallerFromManifest(manifest.value(), folder.folder.string(), request)
                   : manifest.failure();
    } else if (manifestOption->count() > 0) {
      status = BuildInstaller(request);
    } else {
      status = Fail("give a MANIFEST, or --from DIR");
    }
    for (const std::string& note : notes) std::fprintf(stderr, "mksfx build: %s\n", note.c_str());
    if (!status.ok()) {
      std::fprintf(stderr, "mksfx build: %s\n", status.error().c_str());
      return 1;
    }
  }
  return exitCode;
}
