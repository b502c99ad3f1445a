// `mksfx picture`: the group of the picture commands, check, convert and default (a file each).
#include "tools/commands/commands.h"

void AddPictureCommand(CLI::App& app, int& exitCode) {
  CLI::App* picture = app.add_subcommand(
      "picture", "Check an installer picture, convert ANSI art into one, or write the default one");
  picture->require_subcommand(1);
  AddPictureCheckCommand(*picture, exitCode);
  AddPictureConvertCommand(*picture, exitCode);
  AddPictureDefaultCommand(*picture, exitCode);
}
