// `mksfx picture check FILE` and `mksfx picture convert IN.ANS -o OUT.BIN`.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/command_inputs.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/pictures/picture_check.h"
#include "tools/pictures/picture_file.h"

namespace {

struct CheckOptions {
  std::string file;
  bool house = false;
};

// Each note and problem a line on the standard output; true when the picture suits.
Result<bool> RunCheck(const CheckOptions& options) {
  auto picture = ReadPictureFile(options.file);
  if (!picture.ok()) return picture.failure();
  for (const std::string& note : picture.value().notes)
    std::printf("%s: note: %s\n", ShownMessage(options.file).c_str(), ShownMessage(note).c_str());
  auto problems = options.house ? HouseStyleProblems(picture.value().image)
                                : PictureProblems(picture.value().image);
  for (const std::string& p : problems)
    std::printf("%s: %s\n", ShownMessage(options.file).c_str(), ShownMessage(p).c_str());
  if (problems.empty())
    std::printf("%s: suits the installer\n", ShownMessage(options.file).c_str());
  return problems.empty();
}

void AddCheck(CLI::App& picture, int& exitCode) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check =
      picture.add_subcommand("check", "List every place where a picture breaks the layout");
  check->footer("The installer needs the six status markers (" + MarkerCellText() +
                ") with their labels, blank cells wherever it writes (prompt, destination field, "
                "progress bar, activity log) and no blink bit. Each problem is one line naming its "
                "cells; exit code 0 when there is none.");
  check->add_option("FILE", options->file, "a 4000-byte screen image, or ANSI art (.ANS)")
      ->required();
  check->add_flag("--house", options->house,
                  "check the fuller layout of this project's own pictures as well (label "
                  "colours, the log gutter, the blank 0Fh areas, the art's extent)");
  check->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("picture check", RunCheck(*options)); });
}

struct ConvertOptions {
  std::string input;
  std::string output;
};

Status RunConvert(const ConvertOptions& options) {
  CommandInputs inputs("the screen image");
  inputs.Add("the ANSI art", options.input);
  Status writable = CheckOutputFile(options.output, "-o", "SCREEN.BIN");
  if (writable.ok()) writable = inputs.RefuseOutput("-o", options.output);
  if (!writable.ok()) return writable;
  auto picture = ReadPictureFile(options.input);
  if (!picture.ok()) return picture.failure();
  for (const std::string& note : picture.value().notes)
    ReportLine("picture convert", options.input + ": " + note);
  const std::string_view bytes(reinterpret_cast<const char*>(picture.value().image.data()),
                               picture.value().image.size());
  return WriteWholeFiles({{"-o", options.output, bytes}}, inputs);
}

void AddConvert(CLI::App& picture, int& exitCode) {
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* convert =
      picture.add_subcommand("convert", "Turn ANSI art into a 4000-byte screen image");
  convert->footer(
      "The art is drawn onto an 80 x 25 screen of spaces in 07h: SGR colours (bold is the "
      "bright foreground, blink attribute bit 7), cursor movement and positioning, CR and "
      "LF, wrap at column 80. Rows past 25 are dropped, not scrolled; the end-of-file mark 1Ah "
      "and a trailing SAUCE record end the art.");
  convert->add_option("IN", options->input, "the ANSI art (.ANS)")->required();
  convert
      ->add_option("-o,--output", options->output,
                   "the screen image to write (.BIN); not IN itself")
      ->required();
  convert->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("picture convert", RunConvert(*options)); });
}

}  // namespace

void AddPictureCommand(CLI::App& app, int& exitCode) {
  CLI::App* picture =
      app.add_subcommand("picture", "Check an installer picture, or convert ANSI art into one");
  picture->require_subcommand(1);
  AddCheck(*picture, exitCode);
  AddConvert(*picture, exitCode);
}
