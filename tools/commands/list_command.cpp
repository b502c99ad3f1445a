// `mksfx list INSTALLER [--json]`.
#include "tools/commands/list_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/cp437.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/release_listing.h"
#include "tools/installers/shipped_stubs.h"

// Reads the installer named on the command line, builds its listing as text or JSON and puts that
// on the standard output; a failed read is handed back as the status instead. AddListCommand
// registers the command: CLI11 fills the shared options while it parses, then the callback passes
// them to RunList and stores what ExitCodeAfter makes of the status in exitCode.
Status RunList(const ListOptions& options) {
  auto installer = ReadInstallerFile(options.installer);
  if (!installer.ok()) return installer.failure();
  const bool shipped = ShippedStubOf(installer.value()).has_value();
  // JSON escapes what the text listing shows as glyphs.
  std::string text = options.json ? ListingJson(installer.value(), shipped)
                                  : ShownMessage(ListingText(installer.value(), shipped));
  // The text holds names from the installer, so it goes out through fputs: as a printf format, a %
  // in it would be read as a conversion.
  std::fputs(text.c_str(), stdout);
  return Ok();
}

// The callback runs after this function has returned, so it holds its own shared_ptr to the
// options; exitCode is held by reference and must outlive the parse.
void AddListCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list =
      app.add_subcommand("list", "Show the release as the installer's stub will see it");
  list->footer(
      "Shows the releaser, date, time, viewer, bar step and the cells per entry it gives, the "
      "stub size and whether the stub is one this mksfx ships, the package length, form and "
      "digest, and the table: number, kind, package offset, size, name, the name a "
      "word-encoded entry installs as, and how the package holds each file: stored, in the "
      "stream, or in the stream x86-filtered (in JSON, \"storage\": \"stored\", \"stream\" or "
      "\"filtered stream\"). Everything is read from the installer's own block, found where "
      "the stub reads it; only the stub image is read, whatever the package's size.");
  list->add_option("INSTALLER", options->installer, "the installer file")->required();
  list->add_flag("--json", options->json, "write the same as one JSON object");
  list->callback([options, &exitCode] { exitCode = ExitCodeAfter("list", RunList(*options)); });
}
