// The parent prepares the folder and a scratch folder inside it, the child runs the engine
// there and sends its events through a pipe; the run-time error report, which the engine
// writes on its standard output, comes back through a second pipe. The engine's temporary
// package is the installer's own package where it lies, presented in the scratch folder, so
// the bytes are copied once and the disk needs room for the release alone.
#include "tools/engine/extraction.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "package/separation.h"
#include "package/unpack.h"
#include "platform/charset/host_text.h"
#include "platform/console.h"
#include "platform/io_check.h"
#include "platform/system/system_calls.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "tools/common/command_inputs.h"
#include "tools/common/cp437.h"
#include "tools/common/signal_cleanup.h"
#include "tools/common/table_row.h"
#include "tools/common/write_all.h"
#include "tools/engine/child_process.h"
#include "tools/engine/engine_release.h"
#include "tools/manifests/dos_name.h"
#include "tools/manifests/release_rules.h"

namespace fs = std::filesystem;

namespace {

constexpr char kScratchPattern[] = ".mksfx-XXXXXX";  // no 8.3 name starts with a dot

// Event records from the child: a type, the entry number, the display line.
enum EventType : uint8_t {
  kStarted = 'S',
  kEntryStarting = 'E',
  kEntryDone = 'D',
  kReturned = 'R'
};

// The block the child's engine reads; static, it is far too big for the stack.
ReleaseBlock engineBlock;

void SendEvent(int fd, EventType type, int32_t i = 0, TextView line = {nullptr, 0}) {
  uint8_t record[1 + 4 + 1 + 255];
  record[0] = type;
  std::memcpy(record + 1, &i, 4);
  record[5] = line.length;
  if (line.length > 0) std::memcpy(record + 6, line.chars, line.length);
  if (WriteAllBytes(fd, record, 6u + line.length) != 0)
    _exit(111);  // the parent is gone; nobody would see more
}

struct PipeObserver final : UnpackObserver {
  explicit PipeObserver(int fd) : fd(fd) {}
  void Started() override { SendEvent(fd, kStarted); }
  void EntryStarting(int32_t i, TextView line) override { SendEvent(fd, kEntryStarting, i, line); }
  void EntryDone(int32_t i) override { SendEvent(fd, kEntryDone, i); }
  void AllDone() override {}
  void Finished() override {}
  int fd;
};

// The child: the installer's index check, then the unpacking engine, into the drive root,
// with the scratch folder as the directory current at start, where the package of the
// installer open as installerFd stands for the separated one.
[[noreturn]] void RunEngine(const std::string& root, const std::string& scratchName,
                            int installerFd, int eventFd) {
  if (chdir((root + "/" + scratchName).c_str()) != 0) _exit(113);
  // Every file operation from here on stays beneath the folder whatever links appear in it.
  if (!VirtualConfineDrive(root)) _exit(114);
  // Names are matched without case: an entry's name may lead to the installer itself.
  if (!SystemKeepUnwritten(installerFd)) _exit(115);
  VirtualPresentFileRange(root + "/" + scratchName, kTempPackageName, installerFd,
                          engineBlock.stubImageSize);
  ConsoleStart();
  // The package is read where it lies, never separated: the check of its CRC is verify's,
  // which extract runs first (unless told not to).
  CheckIndex(engineBlock, engineBlock.packageCrc);  // an empty package ends here, with code 0
  PipeObserver observer(eventFd);
  Unpack(engineBlock, Lit("C:\\"), observer);
  SendEvent(eventFd, kReturned);
  _exit(0);
}

// Every name is an 8.3 name, so the engine writes only directly in the folder or in a
// folder directly below it; the names it writes there, by folder ("" for the destination).
Result<std::map<std::string, std::set<std::string>>> NamesWritten(const BlockContents& block) {
  std::map<std::string, std::set<std::string>> names;
  std::vector<std::string> dosNames;  // each entry's, in table order
  EntryPlaces places;
  for (size_t i = 0; i < block.entries.size(); ++i) {
    const BlockEntry& e = block.entries[i];
    auto name = DosName(e.name);
    if (!name.ok())
      return Fail(EntryLabel(i + 1, Cp437ToUtf8(e.name)) + ": the name " + name.error() +
                  "; extract installs only 8.3 names");
    dosNames.push_back(name.value());
    const int32_t in = places.Pass(RowOf(e), static_cast<int32_t>(i + 1));
    const std::string current = in == 0 ? "" : dosNames[static_cast<size_t>(in - 1)];
    if (e.kind == kDirectoryEntry) {
      names[current].insert(name.value());
      names[name.value()];
      continue;
    }
    names[current].insert(name.value());
    if (IsWordEncoded(TextOf(name.value()))) {
      names[current].insert(HostString(InstalledName(TextOf(name.value()))));
      names[current].insert(kWordScratchName);
    }
  }
  return names;
}

// A symbolic link under a name that the engine writes could lead it out of the folder, a
// file with a second hard link would change under its other name too, and the installer
// itself (names match without case) would be destroyed while it is read.
Status RefuseLinks(const fs::path& root, const std::map<std::string, std::set<std::string>>& names,
                   const CommandInputs& inputs) {
  auto scan = [&inputs](const fs::path& folder, const std::set<std::string>& written,
                        std::map<std::string, fs::path>* folders) -> Status {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      const std::string upper = UpperCase(entry.path().filename().string());
      if (!written.count(upper)) continue;
      if (entry.is_symlink())
        return Fail(ShownHostText(entry.path().string()) +
                    " is a symbolic link, and the release writes " + upper +
                    "; extract never follows links out of the folder");
      if (const CommandInput* input = inputs.Find(entry.path().string()))
        return Fail(ShownHostText(entry.path().string()) + " is " + input->what + " (" +
                    ShownHostText(input->path) + "), and the release writes " + upper +
                    "; extract never writes over its input, so nothing was written");
      std::error_code noCount;
      if (entry.is_regular_file() && entry.hard_link_count(noCount) > 1)
        return Fail(ShownHostText(entry.path().string()) +
                    " has another hard link, and the release writes " + upper +
                    "; extract never writes through a link");
      if (folders != nullptr && entry.is_directory()) (*folders)[upper] = entry.path();
    }
    if (error)
      return Fail("cannot read " + ShownHostText(folder.string()) + ": " + error.message());
    return Ok();
  };
  std::map<std::string, fs::path> folders;
  if (auto status = scan(root, names.at(""), &folders); !status.ok()) return status;
  for (const auto& [folder, written] : names)
    if (!folder.empty() && folders.count(folder))
      if (auto status = scan(folders[folder], written, nullptr); !status.ok()) return status;
  return Ok();
}

std::string ErrorMeaning(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kShortRead:
      return "a read came short: the package is shorter than its table says";
    case kShortWrite:
      return "a write came short: the disk is full";
    case kWriteProtected:
      return "write-protected";
    case kDriveNotReady:
      return "drive not ready";
    case kGeneralFailure:
      return "general failure";
    default:
      return "";
  }
}

// The child's events, passed on as each arrives whole.
class EventReader {
 public:
  explicit EventReader(ExtractionReport& report) : report_(report) {}

  void Feed(std::string_view bytes) {
    pending_.append(bytes);
    size_t at = 0;
    while (pending_.size() - at >= 6 &&
           pending_.size() - at >= 6u + static_cast<uint8_t>(pending_[at + 5])) {
      int32_t i;
      std::memcpy(&i, &pending_[at + 1], 4);
      const size_t length = static_cast<uint8_t>(pending_[at + 5]);
      switch (pending_[at]) {
        case kEntryStarting:
          report_.EntryStarting(i, pending_.substr(at + 6, length));
          break;
        case kEntryDone:
          report_.EntryDone(i);
          break;
        case kReturned:
          returned_ = true;
          break;
        default:
          break;
      }
      at += 6 + length;
    }
    pending_.erase(0, at);
  }

  // Whether Unpack returned.
  bool Returned() const { return returned_; }

 private:
  ExtractionReport& report_;
  std::string pending_;
  bool returned_ = false;
};

}  // namespace

Result<ExtractionResult> ExtractInstaller(const InstallerFile& installer, const FileSource& file,
                                          const std::string& directory, ExtractionReport& report) {
  if (auto copied = CopyReleaseBlock(installer, engineBlock); !copied.ok()) return copied.failure();
  auto names = NamesWritten(installer.block);
  if (!names.ok()) return names.failure();
  names.value()[""];
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return Fail("cannot make " + directory + ": " + error.message());
  const fs::path root = fs::canonical(directory, error);
  if (error) return Fail("cannot find " + directory + ": " + error.message());
  CommandInputs inputs;
  inputs.AddOpened("the installer", file.Path(), file.Descriptor());
  if (auto status = RefuseLinks(root, names.value(), inputs); !status.ok()) return status.failure();

  std::string scratch = (root / kScratchPattern).string();
  if (!MakeTemporaryFolder(scratch))
    return Fail("cannot make a scratch folder in " + root.string() + ": " + std::strerror(errno));
  const int installerFd = file.Descriptor();
  EventReader events(report);
  auto end = RunChildProcess(
      "the unpacking engine",
      [&](int eventFd) {
        RunEngine(root.string(), fs::path(scratch).filename().string(), installerFd, eventFd);
      },
      [&](std::string_view bytes) { events.Feed(bytes); });
  fs::remove_all(scratch, error);
  ForgetMade(scratch);
  if (!end.ok()) return end.failure();
  const int code = end.value().exitCode;
  if (code == 0) return ExtractionResult{!events.Returned()};
  const std::string meaning = ErrorMeaning(code);
  return Fail(StoppedWith("the installer's engine", code, end.value().report) +
              (meaning.empty() ? "" : " (" + meaning + ")") + "; what it wrote so far stays in " +
              root.string());
}
