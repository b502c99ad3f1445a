// `mksfx picture default -o OUT.BIN`: the default picture, drawn by the same code that gives
// the stub its built-in one, written as a 4000-byte screen image.
#include "tools/commands/picture_default_command.h"

#include <memory>
#include <string_view>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/command_inputs.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/pictures/default_picture.h"

// Draws the default picture in memory and writes its bytes as a screen image, with the output name
// checked before anything is drawn. AddPictureDefaultCommand fills the options from the command
// line and runs this from its callback, which sets exitCode.
Status RunPictureDefault(const PictureDefaultOptions& options) {
  if (Status writable = CheckOutputFile(options.output, "-o", "SCREEN.BIN"); !writable.ok())
    return writable;
  const auto picture = DrawDefaultPicture();
  // The view points into picture, which must live until the write is done.
  const std::string_view bytes(reinterpret_cast<const char*>(picture.data()), picture.size());
  // The command reads no file, so the list of inputs that the output must not overwrite is empty.
  return WriteWholeFiles({{"-o", options.output, bytes}}, CommandInputs("the screen image"));
}

// The callback keeps the options alive through its copy of the shared_ptr after this function
// returns.
void AddPictureDefaultCommand(CLI::App& picture, int& exitCode) {
  auto options = std::make_shared<PictureDefaultOptions>();
  CLI::App* command = picture.add_subcommand(
      "default", "Write the stub's built-in picture, to start your own from");
  command->footer(
      "The picture an installer shows when its release brings none, as a 4000-byte screen "
      "image: edit it, check it with `mksfx picture check`, and give it as the manifest's "
      "picture or --picture.");
  command->add_option("-o,--output", options->output, "the screen image to write (.BIN)")
      ->type_name("OUTPUT")
      ->required();
  command->callback([options, &exitCode] {
    exitCode = ExitCodeAfter("picture default", RunPictureDefault(*options));
  });
}
