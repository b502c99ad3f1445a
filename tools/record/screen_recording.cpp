// The installer runs in a child process, as for extraction: it ends through the real
// EndProgram. The child sends each frame whose display differs from the one before through
// a pipe; the run-time error report, on its standard output, comes back through another.
#include "tools/record/screen_recording.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/pc/display.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "screen/status_marker.h"
#include "tools/common/write_all.h"
#include "tools/engine/child_process.h"
#include "tools/engine/engine_release.h"
#include "tools/engine/installer_child.h"

namespace {

// On the emulated PC unpacking takes no time; each of its file operations by name is given
// this many frames, as a disk would take them, so that the bar and the log are seen to move.
constexpr uint64_t kFramesPerFileOperation = 3;
constexpr uint64_t kLongestRunNs = 30ull * 60 * 1'000'000'000;
constexpr int kStoppedExit = 97;  // the child stopped the run itself; its last record says why

enum RecordType : uint8_t {
  kSample = 'F',
  kEnd = 'E',
  kOutOfKeys = 'K',
  kAskedAgain = 'A',  // out of keys at the prompt, after an Enter there
  kTooLong = 'L'
};

// The parent is gone when a write fails; nobody would see more.
void WriteAll(int fd, const void* data, size_t count) {
  if (WriteAllBytes(fd, data, count) != 0) _exit(111);
}

ScreenSnapshot SnapshotOfPc() {
  ScreenSnapshot s;
  std::memcpy(s.cells, VirtualScreen().cells, sizeof s.cells);
  s.cursorColumn = VirtualScreen().cursorColumn;
  s.cursorRow = VirtualScreen().cursorRow;
  s.cursorStart = VirtualScreen().cursorStart;
  s.cursorEnd = VirtualScreen().cursorEnd;
  for (uint8_t c = 0; c < 16; ++c)
    std::memcpy(s.dac[c], VirtualDac().rgb[DacEntryOfTextColour(c)], 3);
  return s;
}

// The unpacking engine is at work while its marker blinks.
bool UnpackingShown() {
  const uint8_t* cell =
      CellAt(VirtualScreen(), kUnpackingFilesMarker.column, kUnpackingFilesMarker.row);
  return cell[0] == kStatusMarkerCharacter && cell[1] == kMarkerActiveAttribute;
}

class Recorder final : public KeyWaitDriver {
 public:
  Recorder(const std::vector<ScriptKey>& keys, int fd) : keys_(keys), fd_(fd) {}

  void ClockMoving(uint64_t fromNs, uint64_t toNs) override {
    // Frame n shows what the PC holds when frame n + 1's retrace begins.
    for (uint64_t boundary = NextRetraceStart(fromNs); boundary <= toNs; boundary += kFrameNs)
      Capture(boundary / kFrameNs - 1);
    if (toNs > kLongestRunNs) Stop(kTooLong, toNs);
  }

  void FileNamed() override {
    if (UnpackingShown()) VirtualMoveClockTo(VirtualClockNs() + kFramesPerFileOperation * kFrameNs);
  }

  void Ending() override {
    if (ended_) return;
    ended_ = true;
    const uint64_t now = VirtualClockNs();
    Capture(now / kFrameNs);
    const uint64_t keysLeft = keys_.size() - next_;
    Send(kEnd, now, &keysLeft, sizeof keysLeft);
    close(fd_);
  }

  // The viewer is not run: the recording ends where the installer gives the screen away.
  void HandingOver() override {
    Ending();
    std::fflush(stdout);
    _exit(0);
  }

 private:
  void Capture(uint64_t frame) {
    ScreenSnapshot now = SnapshotOfPc();
    if (captured_ && now == last_) return;
    last_ = now;
    captured_ = true;
    Send(kSample, frame, &now, sizeof now);
  }

  void KeyDue(uint64_t waitingSinceNs) override {
    // The cursor shows only at the prompt: shown again after its Enter, the destination was
    // refused, and the script's later keys went into the field.
    const bool atPrompt = !CursorHidden(VirtualScreen());
    if (next_ == keys_.size())
      Stop(enteredAtPrompt_ && atPrompt ? kAskedAgain : kOutOfKeys, VirtualClockNs());
    const ScriptKey& key = keys_[next_++];
    // Enter on an empty field asks for the start folder, which is refused for its own reason.
    if (atPrompt && key.ascii == kKeyEnter && typedAtPrompt_) enteredAtPrompt_ = true;
    if (atPrompt && key.ascii >= 0x20) typedAtPrompt_ = true;
    VirtualMoveClockTo(waitingSinceNs + key.delayNs);
    if (key.isBreak)
      VirtualPressBreak();
    else
      VirtualTypeKey(key.ascii, key.scan);
  }

  void Send(RecordType type, uint64_t number, const void* payload = nullptr, size_t size = 0) {
    uint8_t head[9];
    head[0] = type;
    std::memcpy(head + 1, &number, 8);
    WriteAll(fd_, head, sizeof head);
    if (size > 0) WriteAll(fd_, payload, size);
  }

  [[noreturn]] void Stop(RecordType why, uint64_t ns) {
    Send(why, ns);
    close(fd_);
    _exit(kStoppedExit);
  }

  const std::vector<ScriptKey>& keys_;
  int fd_;
  size_t next_ = 0;
  ScreenSnapshot last_{};
  bool captured_ = false;
  bool ended_ = false;
  bool typedAtPrompt_ = false;
  bool enteredAtPrompt_ = false;
};

std::string Seconds(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ns) / 1e9);
  return text;
}

// The child's records as a recording, or what stopped it.
Result<ScreenRecording> ReadRecords(const std::string& records, int exitCode, std::string report) {
  ScreenRecording recording{{}, 0, 0};
  bool ended = false;
  size_t at = 0;
  while (records.size() - at >= 9) {
    const uint8_t type = static_cast<uint8_t>(records[at]);
    uint64_t number;
    std::memcpy(&number, records.data() + at + 1, 8);
    at += 9;
    if (type == kSample) {
      if (records.size() - at < sizeof(ScreenSnapshot)) break;
      ScreenSample sample{number, {}};
      std::memcpy(&sample.screen, records.data() + at, sizeof sample.screen);
      at += sizeof sample.screen;
      recording.samples.push_back(sample);
    } else if (type == kEnd) {
      if (records.size() - at < 8) break;
      uint64_t keysLeft;
      std::memcpy(&keysLeft, records.data() + at, 8);
      at += 8;
      recording.endNs = number;
      recording.keysLeft = keysLeft;
      ended = true;
    } else if (type == kOutOfKeys) {
      return Fail("the key script ran out: the installer waits for a key at " + Seconds(number) +
                  " into its run; end the script with the keys that finish the installation");
    } else if (type == kAskedAgain) {
      return Fail(std::string(kDestinationAskedAgain) + "; the key script ran out at the prompt, " +
                  Seconds(number) + " into its run");
    } else if (type == kTooLong) {
      return Fail("the installer still runs after " + Seconds(number) +
                  " of recording; a recording is at most 30 minutes long");
    }
  }
  // Ctrl-Break (255) ends the installer as it ends on a PC; that is worth a recording.
  if (exitCode != 0 && exitCode != 255)
    return Fail(StoppedWith("the installer", exitCode, std::move(report)));
  if (!ended || recording.samples.empty())
    return Fail("the installer ended without saying so (exit code " + std::to_string(exitCode) +
                ")");
  return recording;
}

}  // namespace

Result<ScreenRecording> RecordInstaller(const InstallerFile& installer, const std::string& program,
                                        const std::vector<ScriptKey>& keys) {
  // The block the child's installer reads; static, it is far too big for the stack.
  static ReleaseBlock recordBlock;
  if (auto copied = CopyReleaseBlock(installer, recordBlock); !copied.ok()) return copied.failure();
  auto run =
      RunInstallerInChild(recordBlock, program, "", [&](int fd) { return new Recorder(keys, fd); });
  if (!run.ok()) return run.failure();
  return ReadRecords(run.value().records, run.value().exitCode, run.value().report);
}
