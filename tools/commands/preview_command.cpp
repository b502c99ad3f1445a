// `mksfx preview INPUT -o OUT.png [--state ...]`.
#include "tools/commands/preview_command.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "screen/screen_layout.h"
#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/commands/option_values.h"
#include "tools/common/command_inputs.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/engine/engine_release.h"
#include "tools/engine/preview_screen.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/program_folder.h"
#include "tools/installers/release_block_io.h"
#include "tools/pictures/picture_file.h"
#include "tools/pictures/png_file.h"
#include "tools/pictures/psf_font.h"
#include "tools/pictures/screen_render.h"

namespace {

// The block being previewed; static, it is too big for the stack.
ReleaseBlock previewBlock;
// The installer it comes from, held open so that the run reads the one that was checked;
// none for a picture, whose stub's files are not at hand.
std::unique_ptr<FileSource> previewFile;

// Chooses between a raw screen image and a PNG. Only the two spellings below count: OUT.bin and
// OUT.BIN give the screen image, while OUT.Bin gives a PNG, as does "-", which is shorter than
// four characters.
bool EndsWithBin(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  return end == ".bin" || end == ".BIN";
}

// An installer's own block; for a picture file, the stub's block with that picture.
Status LoadRelease(const std::string& input, const std::string& stub) {
  // The size, the installer's block and the stub extent are all read through this one open file;
  // only a picture is opened again by name, further down.
  auto file = OpenFileSource(input);
  if (!file.ok()) return file.failure();
  // A picture is ANSI art or a screen image, far shorter than any installer's block.
  if (!IsAnsiArtPath(input) && file.value()->Size() != kTextBufferBytes) {
    auto installer = ReadInstallerFile(*file.value());
    if (installer.ok()) {
      // Tested before previewFile and previewBlock are touched, so a refused installer leaves both
      // as they were.
      if (PackageBytesInFile(installer.value()) == 0)
        return Fail(input +
                    " has nothing appended: its package is empty, so the installer ends after "
                    "its first line, before any state to preview (mksfx build makes an "
                    "installer with a package)");
      // Moving the pointer does not move the FileSource it owns, so what was read from it stays
      // usable for the copy below. For a picture previewFile stays null, which RunPreview turns
      // into an empty path.
      previewFile = std::move(file.value());
      return CopyReleaseBlock(installer.value(), previewBlock);
    }
    // An executable whose block is wrong is an installer refused, not a picture.
    if (ReadStubExtent(*file.value()).ok()) return installer.failure();
  }
  // Reached by ANSI art, by a file of exactly kTextBufferBytes, and by a file that is neither an
  // installer nor an executable with a stub.
  auto picture = ReadPictureFile(input);
  if (!picture.ok()) return Fail(picture.error() + ", and it is no installer");
  for (const std::string& note : picture.value().notes) ReportLine("preview", input + ": " + note);
  std::string stubPath = stub;
  // No --stub given: the host stub is looked up by name.
  if (stubPath.empty()) {
    auto found = FindStub("sfx-stub");
    if (!found.ok()) return found.failure();
    stubPath = found.value().string();
  }
  auto stubFile = ReadInstallerFile(stubPath);
  if (!stubFile.ok()) return Fail("stub: " + stubFile.error());
  // The whole block first, the picture second: in the other order the copy would put the stub's
  // own picture back over the new one.
  if (auto copied = CopyReleaseBlock(stubFile.value(), previewBlock); !copied.ok()) return copied;
  for (size_t i = 0; i < picture.value().image.size(); ++i)
    previewBlock.screenImage[i] = picture.value().image[i];
  return Ok();
}

// The names must match the words that --state accepts in AddPreviewCommand. RunPreview looks them
// up with at(), which throws for a name missing here, so a new state has to be added in both
// places.
const std::map<std::string, PreviewState> kStates = {{"picture", PreviewState::kPicture},
                                                     {"prompt", PreviewState::kPrompt},
                                                     {"info", PreviewState::kInfo},
                                                     {"progress", PreviewState::kProgress},
                                                     {"done", PreviewState::kDone}};

}  // namespace

// Checks the output name first, then loads the block, checks the destination, runs the emulated PC
// and draws, so that a mistake in the command line shows before the costly steps.
Status RunPreview(const PreviewOptions& options) {
  CommandInputs inputs("the preview");
  inputs.Add("the input", options.input);
  if (!options.stub.empty()) inputs.Add("the stub", options.stub);
  // The font is read only to draw a PNG, so for a .bin output it is not an input that the output
  // could overwrite.
  if (!EndsWithBin(options.output)) inputs.Add("the font", options.font);
  Status writable = CheckOutputFile(options.output, "-o", "SCREEN.PNG");
  if (writable.ok()) writable = inputs.RefuseOutput("-o", options.output);
  if (!writable.ok()) return writable;
  if (auto loaded = LoadRelease(options.input, options.stub); !loaded.ok()) return loaded;
  // Converted before it is measured: code page 437 has one byte for each character, so size()
  // below counts characters. An é, two bytes in UTF-8, counts as one.
  auto destination = Utf8ToCp437(options.destination);
  if (!destination.ok()) return Fail("--destination " + destination.error());
  // Typed in insert mode, the field takes one character less than its width.
  if (destination.value().size() >= kDestinationFieldWidth)
    return Fail("--destination: the field takes at most " +
                std::to_string(kDestinationFieldWidth - 1) + " characters");
  // LoadRelease has filled previewBlock by now; an empty path stands for a picture, which has no
  // installer file behind it.
  auto screen = PreviewScreen(previewBlock, previewFile ? previewFile->HeldPath() : std::string(),
                              kStates.at(options.state), destination.value());
  if (!screen.ok()) return screen.failure();
  // The screen's cells byte for byte, which is already the whole .bin output; for a PNG they are
  // replaced below. The sizeof relies on cells being an array, not a pointer.
  std::vector<uint8_t> bytes(
      reinterpret_cast<const uint8_t*>(screen.value().cells),
      reinterpret_cast<const uint8_t*>(screen.value().cells) + sizeof screen.value().cells);
  if (!EndsWithBin(options.output)) {
    auto font = ReadCodePageFont(options.font);
    if (!font.ok()) return font.failure();
    auto png = PngBytes(RenderTextScreen(screen.value(), font.value()));
    if (!png.ok()) return png.failure();
    bytes = std::move(png.value());
  }
  // Taken only after the branch above, because the move there replaces the buffer and would leave
  // an earlier view dangling.
  const std::string_view pictureBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return WriteWholeFiles({{"-o", options.output, pictureBytes}}, inputs);
}

// The callback reads the options during the parse, after this function has returned, and so holds
// a share of them; exitCode must outlive the parse.
void AddPreviewCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<PreviewOptions>();
  CLI::App* preview =
      app.add_subcommand("preview", "Draw what the user will see, as a 640 x 400 PNG");
  preview->footer(
      "Runs the installer's own startup and sequence on an emulated PC, with a scratch drive "
      "C:, and draws its screen with an 8 x 16 code page 437 font in the VGA text palette. "
      "States: picture (the picture alone), prompt (at the "
      "destination prompt), info (the release information), progress (half of the entries "
      "unpacked), done (at the final key). Blinking cells are drawn visible, the cursor where "
      "it shows.");
  preview
      ->add_option("INPUT", options->input,
                   "an installer, or a picture: a 4000-byte screen image or ANSI art (.ANS), "
                   "shown with the release values of the stub")
      ->required();
  preview
      ->add_option("-o,--output", options->output,
                   "the PNG to write (- for the standard output, when no terminal); a name ending "
                   "in .bin writes the screen as a 4000-byte "
                   "screen image instead; refused when it is one of the inputs")
      ->type_name("OUTPUT")
      ->required();
  // A wrong word is refused during the parse, so RunPreview meets only names that kStates holds;
  // the default, "picture", is one of them.
  preview->add_option("--state", options->state, "the moment to show")
      ->check(OneOf("state", {"picture", "prompt", "info", "progress", "done"}))
      ->capture_default_str();
  preview->add_option("--destination", options->destination,
                      "the text typed at the destination prompt (default: none, for the "
                      "folder the installer starts in)");
  // record's first name for it, unlisted: either command takes either name.
  preview->add_option("--dest", options->destination)->group("");
  // capture_default_str takes the value the field holds at this moment, so the help shows
  // kDefaultFontPath.
  preview->add_option("--font", options->font, "a PSF console font of 8 x 16 glyphs")
      ->type_name("FILE")
      ->capture_default_str();
  preview
      ->add_option("--stub", options->stub,
                   "the stub whose release values a picture shows (default: the host stub "
                   "installed with mksfx)")
      ->type_name("FILE");
  preview->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("preview", RunPreview(*options)); });
}
