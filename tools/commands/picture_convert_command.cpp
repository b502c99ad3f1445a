// `mksfx picture convert IN.ANS -o OUT.BIN`: the art drawn and written as a screen image.
#include "tools/commands/picture_convert_command.h"

#include <memory>
#include <string>
#include <string_view>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/command_inputs.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/pictures/picture_file.h"

// Reads ANSI art and writes it as the bytes of a screen image, after making sure that the output
// can be written and is not the art itself. The art's notes are reported on the way and do not
// stop the conversion. AddPictureConvertCommand fills the options from the command line and runs
// this from its callback, which sets exitCode.
Status RunPictureConvert(const PictureConvertOptions& options) {
  CommandInputs inputs("the screen image");
  inputs.Add("the ANSI art", options.input);
  Status writable = CheckOutputFile(options.output, "-o", "SCREEN.BIN");
  // Asked only when the first check passed, so that its failure is the one returned.
  if (writable.ok()) writable = inputs.RefuseOutput("-o", options.output);
  if (!writable.ok()) return writable;
  auto picture = ReadPictureFile(options.input);
  if (!picture.ok()) return picture.failure();
  for (const std::string& note : picture.value().notes)
    ReportLine("picture convert", options.input + ": " + note);
  // A view of the image's bytes, not a copy: picture has to stay alive until WriteWholeFiles
  // returns.
  const std::string_view bytes(reinterpret_cast<const char*>(picture.value().image.data()),
                               picture.value().image.size());
  return WriteWholeFiles({{"-o", options.output, bytes}}, inputs);
}

// The callback shares ownership of the options, since it reads them after this function returns;
// exitCode is the caller's and must still exist then.
void AddPictureConvertCommand(CLI::App& picture, int& exitCode) {
  auto options = std::make_shared<PictureConvertOptions>();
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
      ->type_name("OUTPUT")
      ->required();
  convert->callback([options, &exitCode] {
    exitCode = ExitCodeAfter("picture convert", RunPictureConvert(*options));
  });
}
