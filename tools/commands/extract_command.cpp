// `mksfx extract INSTALLER [-C DIR]`: one line per entry and a progress bar on a terminal.
#include "tools/commands/extract_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/charset/host_text.h"
#include "release/release_block.h"
#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/cp437.h"
#include "tools/common/progress_source.h"
#include "tools/engine/extraction.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/installer_verify.h"

namespace {

// Filled and empty cells together always make up this width, so each redraw covers the bar before
// it.
constexpr int kBarCells = 30;

// The report: entry lines on the standard output, the bar redrawn on the standard error. The
// bar fills by the bytes of the entries done, so a large entry moves it by its share.
class TerminalReport final : public ExtractionReport {
 public:
  // Only a reference to the block is kept, so the installer it belongs to must outlive the report.
  TerminalReport(const BlockContents& block, bool lines, bool bar)
      : block_(block), lines_(lines), bar_(bar) {
    // The total is needed before the first entry is done, since each redraw shows a share of it.
    for (const BlockEntry& e : block.entries) totalBytes_ += BytesOf(e);
  }

  // Entries are numbered from 1. The bar is cleared before the line is printed, because both
  // streams may show on the same terminal; the next EntryDone draws it again.
  void EntryStarting(int32_t i, const std::string& displayLine) override {
    if (!lines_) return;
    ClearBar();
    const BlockEntry& e = block_.entries[static_cast<size_t>(i - 1)];
    std::string line = Cp437ToUtf8(displayLine);
    if (e.kind == kDirectoryEntry)
      line += "  (directory)";
    else if (IsWordEncoded(TextOf(e.name)))
      line += "  (" + std::to_string(e.size) + " bytes, decoded to " +
              Cp437ToUtf8(HostString(InstalledName(TextOf(e.name)))) + ")";
    else
      line += "  (" + std::to_string(e.size) + " bytes)";
    std::printf("%s\n", ShownMessage(line).c_str());
    // Flushed at once so that the line appears before the bar is redrawn on the other stream, and
    // before a long entry is unpacked.
    std::fflush(stdout);
  }

  // Each entry may be reported done only once: a repeat could push doneBytes_ past the total and
  // make the count of empty cells negative.
  void EntryDone(int32_t i) override {
    doneBytes_ += BytesOf(block_.entries[static_cast<size_t>(i - 1)]);
    if (!bar_) return;
    const size_t total = block_.entries.size();
    // With 1000 of 4000 bytes done, 30 * 1000 / 4000 gives 7 cells, rounded down, and the last
    // entry gives exactly 30. A release of directories and empty files has no bytes to share out,
    // so entries are counted instead: 3 of 4 fill 22 cells.
    const int filled = totalBytes_ > 0
                           ? static_cast<int>(kBarCells * doneBytes_ / totalBytes_)
                           : static_cast<int>(kBarCells * static_cast<size_t>(i) / total);
    std::fprintf(stderr, "\r[%s%s] %d/%zu", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kBarCells - filled), '.').c_str(), i, total);
    std::fflush(stderr);
    barShown_ = true;
  }

  // A negative size counts as 0, as the cast would otherwise turn it into a huge number. The total
  // and the running sum both use this, so they agree at the end.
  static uint64_t BytesOf(const BlockEntry& e) {
    return e.size > 0 ? static_cast<uint64_t>(e.size) : 0;
  }

  void ClearBar() {
    // Does nothing unless a bar is showing, so no escape sequence reaches a standard error that is
    // redirected to a file.
    if (!barShown_) return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
    barShown_ = false;
  }

 private:
  const BlockContents& block_;
  bool lines_;
  bool bar_;
  bool barShown_ = false;
  uint64_t totalBytes_ = 0;
  uint64_t doneBytes_ = 0;
};

}  // namespace

// Everything that can refuse the installer comes before ExtractInstaller, the step that writes.
// Verification and extraction read through the same open source, so the path is not opened a
// second time between them.
Status RunExtract(const ExtractOptions& options) {
  std::error_code error;
  // A destination that does not exist passes, as the extraction makes it. With an error code these
  // calls return false instead of throwing, so a path that cannot be examined passes too.
  if (std::filesystem::exists(options.directory, error) &&
      !std::filesystem::is_directory(options.directory, error))
    return Fail("-C " + options.directory + " is no folder");
  auto file = OpenFileSource(options.installer);
  if (!file.ok()) return file.failure();
  auto installer = ReadInstallerFile(*file.value());
  if (!installer.ok()) return installer.failure();
  if (!options.noVerify) {
    ProgressLine progress("mksfx extract: verifying " + options.installer, file.value()->Size(),
                          ProgressLine::Wanted(options.quiet));
    const std::vector<std::string> problems =
        DamageProblems(installer.value(), ProgressSource(*file.value(), progress));
    // All the problems go into one message, a line each, so the user sees the full extent of the
    // damage.
    if (!problems.empty()) {
      std::string message = options.installer + " is damaged; nothing was written:";
      for (const std::string& p : problems) message += "\n  " + p;
      return Fail(message + "\n  (--no-verify extracts it all the same)");
    }
  }
  // Quiet overrides verbose. Lines and bar are decided separately, so sending the output to a file
  // still leaves the bar on the terminal.
  const bool lines = !options.quiet && (options.verbose || isatty(STDOUT_FILENO));
  const bool bar = !options.quiet && isatty(STDERR_FILENO);
  TerminalReport report(installer.value().block, lines, bar);
  auto result = ExtractInstaller(installer.value(), *file.value(), options.directory, report);
  // Cleared before the result is looked at, so that neither an error nor the closing line lands on
  // the bar.
  report.ClearBar();
  if (!result.ok()) return result.failure();
  // An empty package is reported even with --quiet, but it still counts as success and exits 0.
  if (result.value().packageEmpty)
    ReportLine("extract", options.installer +
                              " has an empty package: the installer ends before its prompt and "
                              "installs nothing");
  else if (lines)
    std::printf("%zu entries installed in %s\n", installer.value().block.entries.size(),
                ShownMessage(options.directory).c_str());
  return Ok();
}

// The callback shares ownership of the options, which CLI11 fills through references after this
// function has returned.
void AddExtractCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ExtractOptions>();
  CLI::App* extract = app.add_subcommand("extract", "Install without the screen, into DIR");
  extract->footer(
      "Installs the same files and directories, word-encoded entries decoded, as running the "
      "installer with DIR as its destination, through the installer's own unpacking engine. "
      "Nothing is written outside DIR: drive C: is DIR, a symbolic link under a name the "
      "release writes is refused, and every path beneath DIR is opened one folder at a time "
      "without following links, so a link that appears during the run redirects nothing. "
      "The installer itself is never written or erased, even where the release writes its "
      "name. "
      "The installer is verified first, as `mksfx verify` checks its table and digests: a "
      "damaged one is refused before anything is written, unless --no-verify. On a "
      "terminal, one line per entry and a progress bar; quiet "
      "otherwise. A run-time error of the engine is reported as one line, exit code 1.");
  extract->add_option("INSTALLER", options->installer, "the installer file")->required();
  extract->add_option("-C,--directory", options->directory, "the destination, made if missing")
      ->type_name("DIR")
      ->capture_default_str();
  extract->add_flag("-v,--verbose", options->verbose,
                    "one line per entry even when the output is no terminal");
  extract->add_flag("-q,--quiet", options->quiet,
                    "no lines, no bar and no progress line, even on a terminal");
  extract->add_flag("--no-verify", options->noVerify,
                    "extract even when the table does not match the package or a region's "
                    "digest differs from the one the build recorded");
  extract->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("extract", RunExtract(*options)); });
}
