// The installer's real startup and sequence run in a child process on the emulated PC, with
// drive C: in a scratch folder and a driver that gives the keys and reports through a pipe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "tools/common/result.h"

// A driver that tells when the installer waits for a key: a wait in TakeKey, or a millisecond
// of polls with no key, no wait for the display, no palette change and no drawing.
class KeyWaitDriver : public VirtualRunDriver {
 public:
  void Polled() override;
  void IdledUntil(uint64_t toNs) override;
  void WaitingForKey() override;
  void ScreenWritten() override;

 protected:
  ~KeyWaitDriver() = default;
  // The installer waits for a key and none is waiting; waitingSinceNs is when it began.
  virtual void KeyDue(uint64_t waitingSinceNs) = 0;

 private:
  unsigned polls_ = 0;
  uint64_t waitingSinceNs_ = 0;
  uint32_t dacGeneration_ = 0;
};

// Why the installer asks for the destination again after Enter, on the child's drive C:.
extern const char kDestinationAskedAgain[];

// What the child wrote to its pipe, and how it ended.
struct ChildRun {
  std::string records;
  std::string report;  // its standard output: the run-time error report
  int exitCode;
};

// The program file the child runs as: path is the installer; an empty path gives a file of
// zero bytes shaped as the block says (its stub, then a package as long as the table), for
// a block whose files are not at hand. The installer starts in startFolder, a folder of drive
// C: (empty: its root). startDriver runs in the child and returns the driver, given the
// pipe's end to write records to.
Result<ChildRun> RunInstallerInChild(
    const ReleaseBlock& release, const std::string& path, const std::string& startFolder,
    const std::function<VirtualRunDriver*(int recordFd)>& startDriver);
