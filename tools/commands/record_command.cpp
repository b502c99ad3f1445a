// `mksfx record INSTALLER -o FILE.gif [--keys SCRIPT] [--destination TEXT] [--cast FILE]`.
#include "tools/commands/record_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "tools/commands/command_report.h"
#include "tools/commands/commands.h"
#include "tools/common/command_inputs.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/releaser_text.h"
#include "tools/manifests/dos_name.h"
#include "tools/pictures/psf_font.h"
#include "tools/record/gif_animation.h"
#include "tools/record/key_script.h"
#include "tools/record/screen_recording.h"
#include "tools/record/terminal_cast.h"
#include "tools/record/web_page.h"

namespace {

// Far above any script of keys a recording could use: a larger file is refused unread.
constexpr uint64_t kLargestKeyScriptBytes = 1u << 20;

// C:\ and the releaser's name where that is a directory name the installer can make; the
// spaces that pad a name within its ten characters belong to no directory name.
std::string DefaultDestination(const BlockContents& block) {
  // Trimmed from the end only: "CREW" padded with six spaces or zero bytes becomes "CREW", and a
  // name of nothing but padding becomes empty.
  std::string name = ReleaserOf(block);
  while (!name.empty() && (name.back() == ' ' || name.back() == 0)) name.pop_back();
  // A DOS directory name has at most eight characters before its extension, so a ten-character
  // NIGHTSHADE is tried as NIGHTSHA.
  auto dosName = DosName(name.substr(0, 8));
  // A name that DosName refuses is no error here: the destination becomes C:\RELEASE.
  return "C:\\" + (dosName.ok() ? dosName.value() : std::string("RELEASE"));
}

// --keys is the script itself, or @FILE for a file holding it.
Result<std::string> ScriptText(const std::string& keys) {
  // Anything without a leading @ is the script as it stands, the empty string included; a script
  // that itself begins with @ can therefore only be given in a file.
  if (keys.empty() || keys[0] != '@') return keys;
  // An empty file is accepted because an empty --keys is too. The limit, 1u << 20, is 1,048,576
  // bytes.
  auto text = ReadInputFile(
      keys.substr(1),
      InputRules().Accepting(EmptyFile::kAccepted).AtMost(kLargestKeyScriptBytes, "a key script"));
  if (!text.ok()) return Fail("the key script " + text.error());
  return std::string(text.value().begin(), text.value().end());
}

// Two outputs under one name in one folder (through links to the folder too): the later
// rename would put its file where the earlier one was asked for.
bool SameOutputName(const std::string& a, const std::string& b) {
  // "-" is the standard output, never a file of that name.
  if (a == kStandardOutputName || b == kStandardOutputName) return a == b;
  const std::filesystem::path first(a), second(b);
  // The last parts are compared as exact text, so A.GIF and a.gif count as two names; the folders
  // are looked at only when these agree.
  if (first.filename() != second.filename()) return false;
  auto folderOf = [](const std::filesystem::path& path) {
    // A bare file name has an empty parent path, which stat cannot look up, so it stands for the
    // current folder: A.GIF and ./A.GIF are then found to be the same output.
    return path.parent_path().empty() ? std::string(".") : path.parent_path().string();
  };
  struct stat one, other;
  // Device and inode together identify a folder however its path is written, links included. When
  // either folder cannot be looked up, the names count as different.
  return ::stat(folderOf(first).c_str(), &one) == 0 &&
         ::stat(folderOf(second).c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

}  // namespace

// Works from cheap checks to costly steps: the output names, then the installer, script and font,
// then the run itself. Every output is built in memory before the first is written, so a failure
// up to that point leaves no file behind.
Status RunRecord(const RecordOptions& options) {
  CommandInputs inputs("the recording");
  inputs.Add("the installer", options.installer);
  inputs.Add("the font", options.font);
  // The @ is dropped so that the path registered here is the one ScriptText opens. A script given
  // directly is no file and is not registered.
  if (options.keys.starts_with("@")) inputs.Add("the key script", options.keys.substr(1));
  // Each row points at the option's own string, so the address of that string identifies the row
  // in the loops below.
  const struct {
    const char* option;
    const std::string* path;
    const char* example;  // a name of the output's kind
  } outputs[] = {{"-o", &options.output, "INSTALL.GIF"},
                 {"--cast", &options.cast, "INSTALL.CAST"},
                 {"--html", &options.html, "INSTALL.HTML"}};
  for (const auto& [option, path, example] : outputs) {
    // Only -o is required; an empty --cast or --html means that the output was not asked for.
    if (path->empty()) continue;
    if (auto writable = CheckOutputFile(*path, option, example); !writable.ok())
      return writable.failure();
    if (auto distinct = inputs.RefuseOutput(option, *path); !distinct.ok())
      return distinct.failure();
    for (const auto& [earlierOption, earlier, unused] : outputs) {
      // Stops at the row being checked, so each pair is compared once: --cast with -o, then --html
      // with -o and with --cast. The message names the later option first.
      if (earlier == path) break;
      if (!earlier->empty() && SameOutputName(*earlier, *path))
        return Fail(std::string(option) + " " + *path + " is the file " + earlierOption +
                    " names; each output needs its own, so nothing was written");
    }
  }
  // After the names, which are wrong or right whatever this mksfx carries.
  if (!options.html.empty() && !WebPlayerBundled())
    return Fail("--html: this mksfx was built without the web player (npm was not found)");
  // Held open: the run reads the installer that was checked.
  auto file = OpenFileSource(options.installer);
  if (!file.ok()) return file.failure();
  auto installer = ReadInstallerFile(*file.value());
  if (!installer.ok()) return installer.failure();
  auto script = ScriptText(options.keys);
  if (!script.ok()) return script.failure();
  // The default comes from the releaser in the installer's block, so it cannot be settled before
  // the installer has been read.
  const std::string destination = options.destination.empty()
                                      ? DefaultDestination(installer.value().block)
                                      : options.destination;
  // The destination goes into the parsing because the script's dest key types it.
  auto keys = ParseKeyScript(script.value(), destination);
  if (!keys.ok()) return keys.failure();
  auto font = ReadCodePageFont(options.font);
  if (!font.ok()) return font.failure();
  auto recording = RecordInstaller(installer.value(), file.value()->HeldPath(), keys.value());
  if (!recording.ok()) return recording.failure();
  // Keys left over are only a warning; the recording is complete and is still written.
  if (recording.value().keysLeft > 0)
    ReportLine("record", "the installer ended with " + std::to_string(recording.value().keysLeft) +
                             (recording.value().keysLeft == 1 ? " key" : " keys") +
                             " of the script unused");
  auto gif = GifOfRecording(recording.value(), font.value());
  if (!gif.ok()) return gif.failure();
  // A view into gif's buffer, which must stay alive and unchanged until the files are written.
  const std::string_view bytes(reinterpret_cast<const char*>(gif.value().data()),
                               gif.value().size());
  std::vector<OutputFile> files = {{"-o", options.output, bytes}};
  // The web page is made from the cast, so --html alone needs the cast built as well, though no
  // cast file is then written.
  const bool castWanted = !options.cast.empty() || !options.html.empty();
  const std::string cast = castWanted ? CastOfRecording(recording.value()) : "";
  if (!options.cast.empty()) files.push_back({"--cast", options.cast, cast});
  // The title uses the last part of the path: out/INSTALL.EXE gives "INSTALL.EXE - mksfx record".
  const std::string page =
      options.html.empty()
          ? ""
          : WebPageOfCast(cast, std::filesystem::path(options.installer).filename().string() +
                                    " - mksfx record");
  if (!options.html.empty()) files.push_back({"--html", options.html, page});
  // All the outputs go in one call, with the inputs alongside, rather than being written as each
  // is made.
  if (auto written = WriteWholeFiles(files, inputs); !written.ok()) return written.failure();
  // What was written goes to the standard error when an output went to the standard output.
  FILE* said = stdout;
  // One output on the standard output is enough to move all the lines below, since they would
  // otherwise mix with its bytes.
  for (const OutputFile& file : files)
    if (file.path == kStandardOutputName) said = stderr;
  // endNs is in nanoseconds: 2,500,000,000 shows as 2.50 s.
  std::fprintf(said, "%s: %.2f s, %zu bytes\n", ShownMessage(options.output).c_str(),
               static_cast<double>(recording.value().endNs) / 1e9, bytes.size());
  if (!options.cast.empty())
    std::fprintf(said, "%s: %zu bytes\n", ShownMessage(options.cast).c_str(), cast.size());
  if (!options.html.empty())
    std::fprintf(said, "%s: %zu bytes\n", ShownMessage(options.html).c_str(), page.size());
  return Ok();
}

// As the callback runs during the parse, after this function returns, it shares ownership of the
// options and refers to the caller's exitCode.
void AddRecordCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record =
      app.add_subcommand("record", "Run the installer with a script of keys, as an animated GIF");
  // The text starts as a std::string so that + can append the key script help and, at its end, the
  // default script.
  record->footer(
      std::string("Runs the installer's own code on an emulated PC (its files go to a scratch "
                  "folder that stands for drive C:, removed afterwards; the release's viewer "
                  "is not started) and writes what the screen shows, 640 x 400 in an 8 x 16 "
                  "font, in real time: every retrace of the 70 Hz display is taken, fades "
                  "in the DAC's colours, blinking at the VGA's rate. Unpacking, which takes no "
                  "time on the emulated PC, is given three frames for each file operation. "
                  "Pictures last at least 2 hundredths of a second (a fade's at least 6).\n\n") +
      kKeyScriptHelp + kDefaultKeyScript);
  record->add_option("INSTALLER", options->installer, "the installer (host or DOS)")->required();
  record
      ->add_option("-o,--output", options->output,
                   "the GIF to write (- for the standard output, when no terminal); written whole "
                   "under a temporary name and renamed, so a "
                   "failure leaves none; this and the other outputs are refused when one is "
                   "an input (the installer, the font, the key script)")
      ->type_name("OUTPUT")
      ->required();
  // The default script is the field's initial value, captured here for the help, so a run without
  // --keys plays that script.
  record->add_option("--keys", options->keys, "the key script, or @FILE to read it from a file")
      ->type_name("SCRIPT")
      ->capture_default_str();
  record->add_option("--destination", options->destination,
                     "the text that dest types (default: C:\\ and the releaser's name)");
  // The name record gave it first, unlisted: scripts written with it keep working.
  record->add_option("--dest", options->destination)->group("");
  // Left empty when not given, which RunRecord takes as no cast file wanted; --html works the same
  // way.
  record
      ->add_option("--cast", options->cast,
                   "also write the run as an asciicast v2 terminal recording (asciinema): "
                   "what the installer sends to an 80 x 25 true-colour terminal, in time")
      ->type_name("FILE");
  record
      ->add_option("--html", options->html,
                   "also write a web page that plays the terminal recording (the asciinema "
                   "player, bundled into the page: one file, nothing fetched)")
      ->type_name("FILE");
  record->add_option("--font", options->font, "a PSF console font of 8 x 16 glyphs")
      ->type_name("FILE")
      ->capture_default_str();
  record->callback(
      [options, &exitCode] { exitCode = ExitCodeAfter("record", RunRecord(*options)); });
}
