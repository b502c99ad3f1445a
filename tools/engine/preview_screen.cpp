// The child types the destination, then Enter at the prompt and at the release information,
// and sends the screen through its pipe at the state's moment instead of going on.
#include "tools/engine/preview_screen.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/pc/display.h"
#include "platform/virtual/virtual_backend.h"
#include "screen/screen_layout.h"
#include "tools/common/write_all.h"
#include "tools/engine/child_process.h"
#include "tools/engine/installer_child.h"

namespace {

class Previewer final : public KeyWaitDriver {
 public:
  Previewer(const ReleaseBlock& release, PreviewState state, const std::string& destination, int fd)
      : state_(state), destination_(destination), fd_(fd) {
    // Half of the entries done: the log is drawn once more as the next one starts.
    logDrawsWanted_ = release.entryCount / 2 + 1;
  }

  // While the picture fades in, its text stands as it will once the fade is done.
  void IdledUntil(uint64_t toNs) override {
    KeyWaitDriver::IdledUntil(toNs);
    if (state_ != PreviewState::kPicture) return;
    const uint8_t* grey = VirtualDac().rgb[DacEntryOfTextColour(7)];
    if (grey[0] == 0 && grey[1] == 0 && grey[2] == 0) fadedOut_ = true;
    if (fadedOut_) fading_ = VirtualScreen();
  }

  void ScreenWritten() override {
    KeyWaitDriver::ScreenWritten();
    // The picture has faded in when the prompt's first text is written.
    if (state_ == PreviewState::kPicture && fadedOut_) Send(fading_);
    // The last slot of the log, written to its end.
    if (state_ == PreviewState::kProgress && VirtualScreen().cursorRow == kLogLastRow &&
        VirtualScreen().cursorColumn == kLogColumn + kLogWidth && ++logDraws_ == logDrawsWanted_)
      Send(VirtualScreen());
  }

 private:
  void KeyDue(uint64_t) override {
    const size_t typed = destination_.size();
    if (next_ < typed) {
      VirtualTypeKey(static_cast<uint8_t>(destination_[next_++]), 0);
      return;
    }
    const size_t waits = next_ - typed;  // 0 at the prompt, 1 at the information, 2 at the end
    // A visible cursor after the prompt's Enter is the prompt again: the destination was refused.
    if (waits > 2 || (waits > 0 && !CursorHidden(VirtualScreen()))) _exit(kRefusedExit);
    if ((state_ == PreviewState::kPrompt && waits == 0) ||
        (state_ == PreviewState::kInfo && waits == 1) ||
        (state_ == PreviewState::kDone && waits == 2))
      Send(VirtualScreen());
    ++next_;
    VirtualTypeKey(kKeyEnter, kScanEnter);
  }

  [[noreturn]] void Send(const TextScreen& screen) {
    if (WriteAllBytes(fd_, &screen, sizeof screen) != 0) _exit(111);
    _exit(0);
  }

 public:
  static constexpr int kRefusedExit = 98;  // the installer asked for the destination again

 private:
  PreviewState state_;
  const std::string& destination_;
  int fd_;
  size_t next_ = 0;
  int32_t logDrawsWanted_;
  int32_t logDraws_ = 0;
  bool fadedOut_ = false;
  TextScreen fading_{};
};

}  // namespace

Result<TextScreen> PreviewScreen(const ReleaseBlock& release, const std::string& path,
                                 PreviewState state, const std::string& destination) {
  // A destination left empty is the folder the installer starts in, which must not be the root.
  auto run = RunInstallerInChild(release, path, "RELEASE", [&](int fd) {
    return new Previewer(release, state, destination, fd);
  });
  if (!run.ok()) return run.failure();
  if (run.value().records.size() == sizeof(TextScreen)) {
    TextScreen screen;
    std::memcpy(&screen, run.value().records.data(), sizeof screen);
    return screen;
  }
  if (run.value().exitCode == Previewer::kRefusedExit) return Fail(kDestinationAskedAgain);
  return Fail(StoppedWith("the installer", run.value().exitCode, run.value().report) +
              " before that state");
}
