// mksfx: the builder's command line. `mksfx build` turns a release manifest into an
// installer; the other commands read, check, unpack and picture installers (tools/commands/).
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/commands/command_line.h"
#include "tools/commands/commands.h"
#include "tools/commands/help_formatter.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/standard_streams.h"
#include "tools/manifests/manifest.h"

namespace {

// Every command, in the order --help lists them: each adds its options and its one function.
constexpr void (*kCommands[])(CLI::App&, int&) = {
    AddBuildCommand,   AddListCommand,    AddVerifyCommand, AddExtractCommand,
    AddPreviewCommand, AddPictureCommand, AddRecordCommand};

void BuildCommandLine(CLI::App& app, int& exitCode) {
  app.name("mksfx");
  // Before the commands: each takes its parent's formatter when it is added.
  app.formatter(std::make_shared<HelpFormatter>());
  app.description("mksfx - builds self-extracting installers for text-mode PC releases");
  app.set_version_flag("-V,--version", "mksfx " SFX_VERSION);
  app.require_subcommand(1);
  for (const auto add : kCommands) add(app, exitCode);
  // Set after the commands are added: a command takes over its parent's footer.
  // Each form ends in [OPTIONS]: the ones all builds take are listed by build --help.
  app.footer(std::string("mksfx build MANIFEST -o OUTPUT [--target host|dos] [--stub FILE]\n"
                         "            [--accept-any-picture] [OPTIONS]\n"
                         "mksfx build --from DIR -o OUTPUT [--releaser NAME] [--date DATE]\n"
                         "            [--time TIME] [--viewer NAME] [--bar-step CELLS] "
                         "[--picture FILE]\n"
                         "            [OPTIONS]\n"
                         "mksfx COMMAND --help explains each command.\n\n"
                         "Exit codes: 0 done; 1 the command failed (one line per problem on "
                         "the standard error); 2 a mistake in the command line, nothing "
                         "done.\n\n") +
             kManifestHelp);
}

}  // namespace

int main(int argc, char** argv) {
  if (!OpenClosedStandardStreams()) return 1;
  // A signal that ends a command removes what it made so far.
  if (!CatchEndingSignals()) {
    std::perror("mksfx: cannot watch for signals");
    return 1;
  }
  return FinishStandardOutput("mksfx", RunCommandLine(BuildCommandLine, argc, argv), kExitFailure);
}
