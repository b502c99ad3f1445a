// `mksfx verify INSTALLER`.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/commands/commands.h"
#include "tools/installer_file.h"
#include "tools/installer_verify.h"

void AddVerifyCommand(CLI::App& app, int& exitCode) {
  struct Options {
    std::string installer;
    bool acceptAnyPicture = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* verify =
      app.add_subcommand("verify", "Check that an installer is whole and consistent");
  verify->footer(
      "Checks that the release block is found and valid, that every package offset is the sum "
      "of the sizes before it, that the package holds exactly the bytes the table needs, that "
      "every rule of `mksfx build` still holds, and that the package's SHA-256 digest matches "
      "the one the build recorded. Exit code 0 only then; otherwise one line per problem on "
      "the standard error and exit code 1.");
  verify->add_option("INSTALLER", options->installer, "the installer file")->required();
  verify->add_flag("--accept-any-picture", options->acceptAnyPicture,
                   "do not check the picture's markers, labels and blank places (for an "
                   "installer built with --accept-any-picture)");
  verify->callback([options, &exitCode] {
    auto installer = ReadInstallerFile(options->installer);
    if (!installer.ok()) {
      std::fprintf(stderr, "mksfx verify: %s\n", installer.error().c_str());
      exitCode = 1;
      return;
    }
    auto problems = InstallerProblems(installer.value(), options->acceptAnyPicture);
    for (const std::string& p : problems)
      std::fprintf(stderr, "mksfx verify: %s: %s\n", options->installer.c_str(), p.c_str());
    if (!problems.empty()) {
      exitCode = 1;
      return;
    }
    const BlockContents& b = installer.value().block;
    std::printf("%s: whole and consistent: %zu entries, %zu package bytes, digest matches\n",
                options->installer.c_str(), b.entries.size(),
                PackageBytesInFile(installer.value()));
    exitCode = 0;
  });
}
