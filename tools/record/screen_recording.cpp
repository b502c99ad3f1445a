// The installer runs in a child process, as for extraction: it ends through the real
// EndProgram. The child sends each frame whose display differs from the one before through
// a pipe; the run-time error report, on its standard output, comes back through another.
#include "tools/record/screen_recording.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "installer/sequence.h"
#include "installer/startup.h"
#include "platform/pc/machine.h"
#include "platform/pc/retrace.h"
#include "release/release_block.h"
#include "screen/status_marker.h"
#include "tools/engine/engine_release.h"
#include "tools/engine/tool_backend.h"
#include "tools/common/write_all.h"

namespace fs = std::filesystem;

namespace {

// A millisecond of polls with no key, no wait for the display and no drawing: the installer
// waits for a key.
constexpr unsigned kWaitingPolls = 1000;
// On the emulated PC unpacking takes no time; each of its file operations by name is given
// this many frames, as a disk would take them, so that the bar and the log are seen to move.
constexpr uint64_t kFramesPerFileOperation = 3;
constexpr uint64_t kLongestRunNs = 30ull * 60 * 1'000'000'000;
constexpr int kStoppedExit = 97;  // the child stopped the run itself; its last record says why
constexpr char kInstallerName[] = "INSTALL.EXE";

enum RecordType : uint8_t { kSample = 'F', kEnd = 'E', kOutOfKeys = 'K', kTooLong = 'L' };

// The block the child's installer reads; static, it is far too big for the stack.
ReleaseBlock recordBlock;

// The parent is gone when a write fails; nobody would see more.
void WriteAll(int fd, const void* data, size_t count) {
  if (WriteAllBytes(fd, data, count) != 0) _exit(111);
}

ScreenSnapshot SnapshotOfPc() {
  ScreenSnapshot s;
  std::memcpy(s.cells, ThePc.screen.cells, sizeof s.cells);
  s.cursorColumn = ThePc.screen.cursorColumn;
  s.cursorRow = ThePc.screen.cursorRow;
  s.cursorStart = ThePc.screen.cursorStart;
  s.cursorEnd = ThePc.screen.cursorEnd;
  for (uint8_t c = 0; c < 16; ++c) std::memcpy(s.dac[c], ThePc.dac.rgb[DacEntryOfTextColour(c)], 3);
  return s;
}

// The unpacking engine is at work while its marker blinks.
bool UnpackingShown() {
  const uint8_t* cell =
      CellAt(ThePc.screen, kUnpackingFilesMarker.column, kUnpackingFilesMarker.row);
  return cell[0] == kStatusMarkerCharacter && cell[1] == kMarkerActiveAttribute;
}

class Recorder final : public ToolRunDriver {
 public:
  Recorder(const std::vector<ScriptKey>& keys, int fd) : keys_(keys), fd_(fd) {}

  void ClockMoving(uint64_t fromNs, uint64_t toNs) override {
    // Frame n shows what the PC holds when frame n + 1's retrace begins.
    for (uint64_t boundary = NextRetraceStart(fromNs); boundary <= toNs; boundary += kFrameNs)
      Capture(boundary / kFrameNs - 1);
    if (toNs > kLongestRunNs) Stop(kTooLong, toNs);
  }

  void Polled() override {
    if (KeyWaiting(ThePc.keyboard) || ThePc.keyboard.breakNoted ||
        ThePc.dac.generation != dacGeneration_) {
      dacGeneration_ = ThePc.dac.generation;
      polls_ = 0;
      return;
    }
    if (polls_++ == 0) waitingSinceNs_ = ToolClockNs();
    if (polls_ >= kWaitingPolls) PressNextKey();
  }

  void IdledUntil() override { polls_ = 0; }

  void WaitingForKey() override {
    if (KeyWaiting(ThePc.keyboard) || ThePc.keyboard.breakNoted) return;
    if (polls_ == 0) waitingSinceNs_ = ToolClockNs();
    PressNextKey();
  }

  void ScreenWritten() override { polls_ = 0; }

  void FileNamed() override {
    if (UnpackingShown()) ToolMoveClockTo(ToolClockNs() + kFramesPerFileOperation * kFrameNs);
  }

  void Ending() override {
    if (ended_) return;
    ended_ = true;
    const uint64_t now = ToolClockNs();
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

  void PressNextKey() {
    if (next_ == keys_.size()) Stop(kOutOfKeys, ToolClockNs());
    const ScriptKey& key = keys_[next_++];
    polls_ = 0;
    ToolMoveClockTo(waitingSinceNs_ + key.delayNs);
    if (key.isBreak)
      ThePc.keyboard.breakNoted = true;
    else
      PushKey(ThePc.keyboard, key.ascii, key.scan);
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
  unsigned polls_ = 0;
  uint64_t waitingSinceNs_ = 0;
  uint32_t dacGeneration_ = 0;
  ScreenSnapshot last_{};
  bool captured_ = false;
  bool ended_ = false;
};

// The child: the installer as the stub runs it, with the scratch folder as drive C: and as
// the directory current at start.
[[noreturn]] void RunRecorded(const std::string& root, const std::vector<ScriptKey>& keys,
                              int recordFd, int reportFd) {
  if (dup2(reportFd, STDOUT_FILENO) < 0) _exit(112);
  if (chdir(root.c_str()) != 0) _exit(113);
  ToolSetDriveRoot(root);
  ToolSetOwnExecutablePath(std::string("C:\\") + kInstallerName);
  ResetPc(ThePc);
  Recorder recorder(keys, recordFd);
  ToolSetDriver(&recorder);
  RunStartup(recordBlock);
  RunInstallerSequence(recordBlock);
}

// Reads both pipes until both close, so that a child writing much to one never blocks.
void Collect(int recordFd, int reportFd, std::string& records, std::string& report) {
  pollfd fds[2] = {{recordFd, POLLIN, 0}, {reportFd, POLLIN, 0}};
  std::string* sinks[2] = {&records, &report};
  char buffer[65536];
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buffer, static_cast<size_t>(n));
    }
  }
}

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
    } else if (type == kTooLong) {
      return Fail("the installer still runs after " + Seconds(number) +
                  " of recording; a recording is at most 30 minutes long");
    }
  }
  while (!report.empty() && report.back() == '\n') report.pop_back();
  // Ctrl-Break (255) ends the installer as it ends on a PC; that is worth a recording.
  if (exitCode != 0 && exitCode != 255)
    return Fail("the installer stopped with " +
                (report.empty() ? "exit code " + std::to_string(exitCode) : "\"" + report + "\""));
  if (!ended || recording.samples.empty())
    return Fail("the installer ended without saying so (exit code " + std::to_string(exitCode) +
                ")");
  return recording;
}

}  // namespace

Result<ScreenRecording> RecordInstaller(const InstallerFile& installer,
                                        const std::vector<ScriptKey>& keys) {
  if (auto copied = CopyReleaseBlock(installer, recordBlock); !copied.ok()) return copied.failure();
  std::error_code error;
  const fs::path installerPath = fs::absolute(installer.path, error);
  if (error) return Fail("cannot find " + installer.path + ": " + error.message());
  std::string root = (fs::temp_directory_path(error) / "mksfx-record-XXXXXX").string();
  if (error || mkdtemp(root.data()) == nullptr)
    return Fail("cannot make a scratch folder for drive C: in " + root + ": " +
                std::strerror(errno));
  auto cleanUp = [&] { fs::remove_all(root, error); };
  // The installer opens its own file by a DOS path on drive C:.
  const fs::path inRoot = fs::path(root) / kInstallerName;
  if (symlink(installerPath.c_str(), inRoot.c_str()) != 0 &&
      !fs::copy_file(installerPath, inRoot, error)) {
    cleanUp();
    return Fail("cannot put the installer into " + root + ": " + error.message());
  }
  int records[2], report[2];
  if (pipe(records) != 0 || pipe(report) != 0) {
    cleanUp();
    return Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  std::fflush(stdout);  // the child must not write this process's buffered output again
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    cleanUp();
    return Fail(std::string("cannot start the installer: ") + std::strerror(errno));
  }
  if (child == 0) {
    close(records[0]);
    close(report[0]);
    RunRecorded(root, keys, records[1], report[1]);
  }
  close(records[1]);
  close(report[1]);
  std::string recordBytes, reportText;
  Collect(records[0], report[0], recordBytes, reportText);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  cleanUp();
  if (WIFSIGNALED(status))
    return Fail("the installer was ended by signal " + std::to_string(WTERMSIG(status)));
  return ReadRecords(recordBytes, WEXITSTATUS(status), reportText);
}
