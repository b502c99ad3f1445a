// `mksfx verify INSTALLER`.
#include "tools/commands/verify_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/byte_source.h"
#include "tools/common/cp437.h"
#include "tools/common/progress_source.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/installer_verify.h"
#include "tools/installers/shipped_stubs.h"

// Opens the installer, parses it through a source that drives the progress line, and gathers the
// problems before it prints its findings. Problems and warnings go to the standard error, the
// stub's match and the closing summary to the standard output. A failure means the file could not
// be opened or parsed, false that it was parsed but has problems, true that it has none.
// AddVerifyCommand fills the options from the command line and turns that result into the exit
// code.
Result<bool> RunVerify(const VerifyOptions& options) {
  auto file = OpenFileSource(options.installer);
  if (!file.ok()) return file.failure();
  ProgressLine progress("mksfx verify: reading " + options.installer, file.value()->Size(),
                        ProgressLine::Wanted(options.quiet));
  const ProgressSource source(*file.value(), progress);
  auto installer = ReadInstaller(source, options.installer);
  // A block in a refused place becomes the same kind of failure as an installer that cannot be
  // parsed, so both leave through the one exit below that clears the progress line.
  if (installer.ok())
    if (auto place = CheckKnownBlockPlace(installer.value()); !place.ok())
      installer = place.failure();
  if (!installer.ok()) {
    progress.Clear();
    return installer.failure();
  }
  const InstallerFile& f = installer.value();
  // This check is handed the progress source too, so the progress line has to stay until it
  // returns and be cleared before the first report.
  auto problems = InstallerProblems(f, source, options.acceptAnyPicture, options.acceptAnyViewer);
  progress.Clear();
  // Problems and warnings alike: one line each on the standard error, naming the installer.
  const auto report = [&](const std::string& line) {
    ReportLine("verify", options.installer + ": " + line);
  };
  // Only the problems decide the result. The warnings below are printed alike, but an installer
  // with warnings and no problems still returns true.
  for (const std::string& p : problems) report(p);
  for (const std::string& w :
       InstallerWarnings(f, std::filesystem::path(options.installer).filename().string()))
    report(w);
  if (auto shipped = ShippedStubOf(f))
    std::printf("%s: the stub is byte for byte the %s stub this mksfx ships (%s)\n",
                ShownMessage(options.installer).c_str(), StubKindName(f.stub.kind),
                shipped->c_str());
  else
    report(
        "warning: the stub is not one this mksfx ships: a foreign or modified stub is code "
        "that can do anything when run, whatever its table says");
  // Tested only after the stub has been reported on, so a damaged installer still gets that line,
  // but never the summary below.
  if (!problems.empty()) return false;
  std::printf("%s: whole and consistent: %zu entries, %llu package bytes, digest matches\n",
              ShownMessage(options.installer).c_str(), f.block.entries.size(),
              static_cast<unsigned long long>(PackageBytesInFile(f)));
  return true;
}

void AddVerifyCommand(CLI::App& app, int& exitCode) {
  // The callback runs when the command line is parsed, after this function has returned. Its copy
  // of the shared pointer keeps alive the options that the parser writes into. exitCode is held by
  // reference, so it must outlive the parse.
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* verify =
      app.add_subcommand("verify", "Check that an installer is whole and consistent");
  verify->footer(
      "Finds the release block where the stub reads it (refusing a second block signature in "
      "the stub image, or a header this kind of stub cannot have), checks that every package "
      "offset is the sum of the sizes before it, that the package holds exactly the bytes the "
      "table needs, that every rule of `mksfx build` still holds, and that each region of the "
      "file (stub code, block header, screen image, table, package) still has the SHA-256 "
      "digest the build recorded, naming the region that changed. Exit code 0 only then; "
      "otherwise one line per problem on the standard error and exit code 1. It also says "
      "whether the stub is byte for byte one this mksfx ships, and warns when not: a stub is "
      "code that runs, and a foreign or modified one can do anything, whatever its table "
      "says. The digests tell damage, not intent: whoever changes an installer can record "
      "new ones. It warns, as `mksfx build` does, when the bar step gives the progress bar no "
      "cell, and for a DOS installer when its file name is not an 8.3 name ending in .EXE or "
      ".COM and about entries named after common DOS drivers, which the installer stops at where "
      "that driver is loaded.");
  verify->add_option("INSTALLER", options->installer, "the installer file")->required();
  verify->add_flag("--accept-any-picture", options->acceptAnyPicture,
                   "do not check the picture's markers, labels and blank places (for an "
                   "installer built with --accept-any-picture)");
  verify->add_flag("--accept-any-viewer", options->acceptAnyViewer,
                   "do not check that the installer can start its viewer (for an installer "
                   "built with --accept-any-viewer)");
  verify->add_flag("-q,--quiet", options->quiet,
                   "no progress line (shown on a terminal when reading takes over a second)");
  verify->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("verify", RunVerify(*options)); });
}
