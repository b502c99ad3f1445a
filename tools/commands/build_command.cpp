// `mksfx build MANIFEST -o OUTPUT` and `mksfx build --from DIR -o OUTPUT`: the stub copied
// with the release's block filled in, then the package.
#include "tools/commands/build_command.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/commands/option_values.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/installers/installer_build.h"
#include "tools/installers/program_folder.h"
#include "tools/installers/stub_image.h"
#include "tools/manifests/folder_manifest.h"
#include "tools/manifests/manifest.h"

namespace {

// 1234567 as "1,234,567".
std::string Grouped(uint64_t n) {
  // The separators go in from the right end, so the digits still to be grouped keep their
  // positions. For 1234567, at is 7 and a comma goes in at 4, giving "1234,567"; then at is 4 and
  // one goes in at 1; at 1 the loop ends. A number of three digits or fewer never enters the loop,
  // and at - 3 cannot wrap below zero.
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// One line on what was written: entries, installed size, installer size, and the package's
// size beside the installed one (the stub's own size would swamp a small release's ratio).
std::string SummaryLine(const std::string& output, const BuildSummary& s) {
  // The ratio stays an empty string when nothing is installed, which keeps the division away from
  // zero. A package of 250 bytes for 1000 installed gives ", 25.0% of those installed"; snprintf
  // cuts a longer text to fit the buffer.
  char ratio[32] = "";
  if (s.installedBytes > 0)
    std::snprintf(
        ratio, sizeof ratio, ", %.1f%% of those installed",
        100.0 * static_cast<double>(s.packageBytes) / static_cast<double>(s.installedBytes));
  return "mksfx build: " + output + ": " + std::to_string(s.entries) +
         (s.entries == 1 ? " entry" : " entries") + " (" + std::to_string(s.streamEntries) +
         " compressed), " + Grouped(s.installedBytes) + " bytes installed, installer " +
         Grouped(s.installerBytes) + " bytes (package " + Grouped(s.packageBytes) + " bytes" +
         ratio + ")";
}

// Every path the build reads or writes, looked at before the build starts.
Status CheckBuildPaths(const BuildOptions& o) {
  const std::string manifest = o.request.manifest.string();
  // A folder is caught ahead of the general file check so that the message can point to --from.
  // The standard input's name is left out of both checks, since it stands for no path.
  if (o.fromManifest && manifest != kStandardInputName &&
      std::filesystem::is_directory(o.request.manifest))
    return Fail(manifest + " is a folder, not a manifest; to build from a folder's files, " +
                "give it as --from " + manifest);
  if (o.fromManifest && manifest != kStandardInputName)
    if (auto usable = CheckInputFile(manifest); !usable.ok()) return usable;
  if (o.fromFolder && !std::filesystem::is_directory(o.folder.folder))
    return Fail("--from " + o.folder.folder.string() + ": " +
                (std::filesystem::exists(o.folder.folder) ? "not a folder" : "no such folder"));
  // The prefix tells the user which file is meant, because the stub may have been found by Build
  // and never typed. Build must therefore have filled in request.stub before this runs.
  if (auto usable = CheckInputFile(o.request.stub.string()); !usable.ok())
    return Fail("stub: " + usable.error());
  // The first problem found is the one returned, so a bad output path is reported only once the
  // inputs have passed.
  return CheckOutputFile(o.request.output.string(), "-o",
                         o.target == "dos" ? "INSTALL.EXE" : "INSTALL");
}

// Settles the request in place, then takes one of two routes: a manifest goes straight to
// BuildInstaller, while a folder is first turned into a Manifest. The caller's options are changed
// on the way, which is why RunBuild hands over a copy. When both sources are flagged the manifest
// wins, though on the command line the two exclude each other.
Status Build(BuildOptions& o) {
  // An empty value leaves the request as it is, so the manifest's own setting can still count.
  if (!o.compression.empty())
    o.request.compression = o.compression == "none" ? Compression::kNone : Compression::kLzma;
  // A stub named with --stub is kept whatever the target; only an empty one is looked up by the
  // target's file name. This has to come before CheckBuildPaths, which examines the stub.
  if (o.request.stub.empty()) {
    auto stub = FindStub(o.target == "dos" ? "SFXSTUB.EXE" : "sfx-stub");
    if (!stub.ok()) return stub.failure();
    o.request.stub = stub.value();
  }
  if (!o.fromManifest && !o.fromFolder) return Fail("give a MANIFEST, or --from DIR");
  if (auto paths = CheckBuildPaths(o); !paths.ok()) return paths;
  if (o.fromManifest) return BuildInstaller(o.request);
  // The kind comes from the stub file itself and not from --target, so a --stub of the other kind
  // decides how the folder is judged. It must be set before ManifestFromFolder reads it.
  o.folder.stubKind = KindOfStubFile(o.request.stub.string());
  auto manifest = ManifestFromFolder(o.folder);
  if (!manifest.ok()) {
    // The folder leaves no table; the values given with it are judged all the same.
    Manifest values;
    // These values are copied from the options because the failed result holds no manifest to take
    // them from. A date or time that was not given becomes an empty string here.
    values.releaser = o.folder.releaser;
    values.date = o.folder.date.value_or("");
    values.time = o.folder.time.value_or("");
    values.barStep = o.folder.barStep;
    values.picture = o.folder.picture;
    values.named = FolderValueNames(o.folder);
    // The folder's own error comes first and the values' problems follow, so one run shows the
    // user both. The list is never empty, even when the values have no problems.
    std::vector<std::string> problems = {manifest.error()};
    // Each problem names the option its value was given as.
    for (std::string& problem : ReleaseValueProblems(values, o.request))
      problems.push_back(std::move(problem));
    return FailEach(problems);
  }
  // The folder was read without following links; so are the files when they are packed.
  if (!o.folder.dereference) o.request.linkFreeFolder = o.folder.folder;
  // Notes, summary and progress travel in the request on this route as on the manifest's, so
  // RunBuild reports both in the same way.
  return BuildInstallerFromManifest(manifest.value(), o.folder.folder.string(), o.request);
}

}  // namespace

// The request in the copy holds pointers to the notes, summary and progress line, all locals of
// this function. They must be set before Build runs, and nothing may use them after the return.
Status RunBuild(const BuildOptions& options) {
  BuildOptions o = options;
  std::vector<std::string> notes;
  o.request.notes = &notes;
  BuildSummary summary;
  o.request.summary = &summary;
  ProgressLine progress("mksfx build: writing " + o.request.output.string(), 0,
                        ProgressLine::Wanted(o.quiet));
  o.request.progress = &progress;
  Status status = Build(o);
  // The progress line goes first, or the notes would be printed onto it. Notes are reported even
  // after a failed build and with --quiet.
  progress.Clear();
  for (const std::string& note : notes) ReportLine("build", note);
  // With "-o -" the installer itself goes to the standard output, which is then no terminal, so
  // the terminal test also keeps this line out of the installer's bytes.
  if (status.ok() && !o.quiet && isatty(STDOUT_FILENO) == 1)
    std::printf("%s\n", ShownMessage(SummaryLine(o.request.output.string(), summary)).c_str());
  return status;
}

// CLI11 keeps references to the fields it fills, and the parse happens after this function has
// returned. The callback's copy of the shared pointer keeps the options alive for as long as the
// command exists.
void AddBuildCommand(CLI::App& app, int& exitCode) {
  auto o = std::make_shared<BuildOptions>();
  CLI::App* build = app.add_subcommand(
      "build", "Write an installer: the stub with the release's block, then the package");
  // Bare "mksfx build" lacks the release first, not only the output that CLI11 would name.
  build->preparse_callback([](std::size_t words) {
    // Given an exit code as well, RequiredError keeps the message as written; given a name alone,
    // it would append "is required".
    if (words == 0)
      throw CLI::RequiredError("a MANIFEST (or --from DIR) and -o OUTPUT are required",
                               CLI::ExitCodes::RequiredError);
  });
  // Not marked required, because --from can take its place; Build refuses a request that has
  // neither.
  CLI::Option* manifest = build->add_option(
      "MANIFEST", o->request.manifest,
      "the release manifest (TOML, see below); - reads it from the standard input");
  build
      ->add_option("-o,--output", o->request.output,
                   "the installer to write (- for the standard output, when no terminal); written "
                   "under a temporary name in its folder and "
                   "renamed at the end, so a failed build leaves none; refused when it is one "
                   "of the build's inputs (manifest, source, picture, stub)")
      ->type_name("OUTPUT")
      ->required();
  build
      ->add_option(
          "--target", o->target,
          "host: an installer for this machine's terminal; dos: an MS-DOS .EXE for a "
          "386 or later (its stub is SFXSTUB.EXE, the host's sfx-stub, both installed with "
          "mksfx)")
      ->check(OneOf("target", {"host", "dos"}))
      ->capture_default_str();
  build
      ->add_option("--stub", o->request.stub, "the installer stub to copy, instead of the target's")
      ->type_name("FILE");
  // No default is captured here, since the empty string has to go on meaning "not given"; the help
  // text names the default instead.
  build
      ->add_option("--compression", o->compression,
                   "lzma: the entries that shrink go into one LZMA stream, with settings the "
                   "stub's decoder runs, the others are stored; none: every entry stored. "
                   "Overrides the manifest's compression (default: lzma)")
      ->check(OneOf("kind of compression", {"lzma", "none"}));
  build->add_flag("--accept-any-picture", o->request.acceptAnyPicture,
                  "take a picture even when it misses the markers, labels or blank places "
                  "the installer needs (it must still be a screen image or ANSI art)");
  build->add_flag("-q,--quiet", o->quiet,
                  "no progress line (shown on a terminal when the build takes over a second) "
                  "and no summary line (shown on a terminal)");
  build->add_flag("--accept-any-viewer", o->request.acceptAnyViewer,
                  "take a viewer the installer cannot start (a batch file, an empty file, a "
                  "program of the other target); the installer then ends without running it");
  FolderRelease& folder = o->folder;
  CLI::Option* from = build->add_option(
      "--from", folder.folder,
      "build from a folder instead of a manifest: its files in name order, then each folder "
      "in it as a directory entry followed by its files (one level of folders; deeper ones "
      "are refused, since the installer makes every directory directly under the "
      "destination). Every name must be an 8.3 name; one ending in \"_\" is stored "
      "word-encoded. A symbolic link is refused unless --dereference");
  // Giving both sources is a usage error. The options below that need this one are likewise
  // refused without --from, so they cannot be silently ignored beside a manifest.
  from->type_name("DIR")->excludes(manifest);
  build->add_option("--releaser", folder.releaser, "the releaser (default: none)")
      ->type_name("NAME")
      ->needs(from);
  // Date and time are optional values, so one left out can be told from one given and be taken
  // from the newest file.
  build
      ->add_option("--date", folder.date, "the release date (default: the newest file's, DD-MM-YY)")
      ->type_name("DATE")
      ->needs(from);
  build->add_option("--time", folder.time, "the release time (default: the newest file's, HH:MM)")
      ->type_name("TIME")
      ->needs(from);
  build
      ->add_option("--viewer", folder.viewer,
                   "the program started at the end, a file at the folder's top "
                   "(default: the only one there that the installer can start: for DOS an "
                   ".EXE or .COM program, for the host an ELF program or #! script named "
                   ".EXE, .COM or .BAT)")
      ->type_name("NAME")
      ->needs(from);
  // With 7 entries the default step is 3, as 3 x 7 = 21 fits in 25 and 4 x 7 = 28 does not.
  build
      ->add_option("--bar-step", folder.barStep,
                   "progress-bar cells per entry (default: the largest whole "
                   "step with step x entries <= 25)")
      ->type_name("CELLS")
      ->needs(from);
  build
      ->add_option("--picture", folder.picture,
                   "a 4000-byte screen image or ANSI art (.ANS) (default: the "
                   "stub's built-in picture)")
      ->type_name("FILE")
      ->needs(from);
  // Without this flag Build also sets linkFreeFolder, which carries the refusal of links on to the
  // packing.
  build
      ->add_flag("--dereference", folder.dereference,
                 "pack the file or folder a symbolic link points to (links are "
                 "refused otherwise)")
      ->needs(from);
  build->footer(kManifestHelp);
  // The counts say whether an option was given at all, which an empty path could not. exitCode is
  // captured by reference and must outlive the parse.
  build->callback([o, manifest, from, &exitCode] {
    o->fromManifest = manifest->count() > 0;
    o->fromFolder = from->count() > 0;
    exitCode = ExitCodeAfter("build", RunBuild(*o));
  });
}
