// `mksfx picture check FILE [--house]`: the picture's notes and problems, a line each.
#include "tools/commands/picture_check_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/cp437.h"
#include "tools/pictures/picture_check.h"
#include "tools/pictures/picture_file.h"

// Reads a picture, prints its notes and then its problems, or one line saying that it suits.
// AddPictureCheckCommand ties this to the command line: the callback runs it on the parsed options
// and sets exitCode from the result. Notes do not count against the picture; only the list of
// problems decides the answer.
Result<bool> RunPictureCheck(const PictureCheckOptions& options) {
  auto picture = ReadPictureFile(options.file);
  if (!picture.ok()) return picture.failure();
  for (const std::string& note : picture.value().notes)
    std::printf("%s: note: %s\n", ShownMessage(options.file).c_str(), ShownMessage(note).c_str());
  // Just one of the two checks runs, so with --house the line that the picture suits the installer
  // rests on HouseStyleProblems alone.
  auto problems = options.house ? HouseStyleProblems(picture.value().image)
                                : PictureProblems(picture.value().image);
  for (const std::string& p : problems)
    std::printf("%s: %s\n", ShownMessage(options.file).c_str(), ShownMessage(p).c_str());
  if (problems.empty())
    std::printf("%s: suits the installer\n", ShownMessage(options.file).c_str());
  // A picture with problems gives a successful result holding false; a failure is kept for a file
  // that could not be read.
  return problems.empty();
}

// The options are shared with the callback, which runs once this function's own pointer to them is
// gone.
void AddPictureCheckCommand(CLI::App& picture, int& exitCode) {
  auto options = std::make_shared<PictureCheckOptions>();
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
  check->callback([options, &exitCode] {
    exitCode = ExitCodeAfter("picture check", RunPictureCheck(*options));
  });
}
