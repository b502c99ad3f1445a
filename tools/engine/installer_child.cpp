// The child ends through the real EndProgram (or its driver's _exit). The scratch folder goes
// in every case.
#include "tools/engine/installer_child.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "installer/sequence.h"
#include "installer/startup.h"
#include "package/package_crc.h"
#include "tools/common/signal_cleanup.h"
#include "tools/engine/child_process.h"

namespace fs = std::filesystem;

namespace {

// Quiet polls in a row that Polled takes as a wait for a key. The count starts again afterwards,
// so a wait that goes on brings another KeyDue after 1000 more.
constexpr unsigned kWaitingPolls = 1000;
constexpr char kInstallerName[] = "INSTALL.EXE";

// The bytes of the package the block's table describes.
int64_t PackageLength(const ReleaseBlock& release) {
  int64_t length = 0;
  // Entries are numbered from 1, and the sum is kept in 64 bits so that several large sizes cannot
  // overflow it.
  for (int32_t i = 1; i <= release.entryCount; ++i) length += EntryOf(release, i).size;
  return length;
}

// A release without an installer file runs over a package of zero bytes of the table's
// length; its block gets that package's CRC. Static: the block is too big for the stack.
ReleaseBlock zeroPackageBlock;

// The caller's block stays as it was; the result refers to the static copy, which the next call
// overwrites.
const ReleaseBlock& WithZeroPackage(const ReleaseBlock& release) {
  zeroPackageBlock = release;
  static const uint8_t zeros[1 << 16] = {};
  uint32_t crc = kPackageCrcStart;
  // A length of 70000 takes two rounds, 65536 bytes and then 4464; left ends below zero, which is
  // why it is signed. A length of 0 takes none.
  for (int64_t left = PackageLength(release); left > 0; left -= sizeof zeros)
    crc =
        UpdatePackageCrc(crc, zeros, static_cast<uint32_t>(std::min<int64_t>(left, sizeof zeros)));
  zeroPackageBlock.packageCrc = PackageCrcValue(crc);
  return zeroPackageBlock;
}

// The installer as the stub runs it, with the scratch folder as drive C:.
[[noreturn]] void RunChild(const ReleaseBlock& release, const std::string& root,
                           const std::string& startFolder,
                           const std::function<VirtualRunDriver*(int)>& startDriver, int recordFd) {
  if (chdir((fs::path(root) / startFolder).c_str()) != 0) _exit(113);
  VirtualSetDriveRoot(root);
  VirtualSetOwnExecutablePath(std::string("C:\\") + kInstallerName);
  VirtualPowerOn();
  VirtualSetDriver(startDriver(recordFd));
  RunStartup(release);
  // RunChild is declared not to return, so the sequence must end the process itself.
  RunInstallerSequence(release);
}

// The installer opens its own file by a DOS path on drive C:.
Status PlaceProgram(const ReleaseBlock& release, const std::string& path, const fs::path& inRoot) {
  std::error_code error;
  if (path.empty()) {
    std::FILE* file = std::fopen(inRoot.c_str(), "wb");
    // ftruncate sets the full length without writing the zeros; the part it adds reads back as
    // zero bytes.
    const bool sized = file != nullptr &&
                       ftruncate(fileno(file), release.stubImageSize + PackageLength(release)) == 0;
    if (file != nullptr) std::fclose(file);
    if (!sized) return Fail("cannot make " + inRoot.string() + ": " + std::strerror(errno));
    return Ok();
  }
  // A link's relative target is looked up from the folder that holds the link, so a path relative
  // to the current directory would not be found from the scratch folder.
  const fs::path absolute = fs::absolute(path, error);
  if (error) return Fail("cannot find " + path + ": " + error.message());
  // The link saves copying the installer; the copy is made only where no link can be, and the
  // error shown is then the copy's.
  if (symlink(absolute.c_str(), inRoot.c_str()) != 0 && !fs::copy_file(absolute, inRoot, error))
    return Fail("cannot put the installer into " + inRoot.parent_path().string() + ": " +
                error.message());
  return Ok();
}

}  // namespace

const char kDestinationAskedAgain[] =
    "the installer asks for the destination again: it cannot make that folder on its "
    "scratch drive C: (it makes one folder, in one that exists)";

void KeyWaitDriver::Polled() {
  // A waiting key or a new palette generation means that the installer is not stuck on a key, so
  // the count of quiet polls starts over.
  if (VirtualKeyPending() || VirtualDac().generation != dacGeneration_) {
    dacGeneration_ = VirtualDac().generation;
    polls_ = 0;
    return;
  }
  // The first quiet poll fixes when the wait began; the 1000th passes that time to KeyDue, not its
  // own.
  if (polls_++ == 0) waitingSinceNs_ = VirtualClockNs();
  if (polls_ >= kWaitingPolls) {
    // Cleared before the call, because KeyDue may type a key or end the process.
    polls_ = 0;
    KeyDue(waitingSinceNs_);
  }
}

void KeyWaitDriver::IdledUntil(uint64_t) {
  polls_ = 0;
}

void KeyWaitDriver::WaitingForKey() {
  if (VirtualKeyPending()) return;
  // If quiet polls came just before, the wait began with the first of them and keeps that time;
  // otherwise it begins now.
  if (polls_ == 0) waitingSinceNs_ = VirtualClockNs();
  polls_ = 0;
  KeyDue(waitingSinceNs_);
}

void KeyWaitDriver::ScreenWritten() {
  polls_ = 0;
}

Result<ChildRun> RunInstallerInChild(const ReleaseBlock& release, const std::string& path,
                                     const std::string& startFolder,
                                     const std::function<VirtualRunDriver*(int)>& startDriver) {
  std::error_code error;
  std::string root = (fs::temp_directory_path(error) / "mksfx-run-XXXXXX").string();
  if (error || !MakeTemporaryFolder(root))
    return Fail("cannot make a scratch folder for drive C: in " + root + ": " +
                std::strerror(errno));
  auto cleanUp = [&] {
    // Removed first and forgotten second, so the folder stays registered for as long as it may
    // exist.
    fs::remove_all(root, error);
    ForgetMade(root);
  };
  if (auto placed = PlaceProgram(release, path, fs::path(root) / kInstallerName); !placed.ok()) {
    cleanUp();
    return placed.failure();
  }
  // create_directory makes one level only, so startFolder has to be a single name such as RELEASE.
  if (!startFolder.empty() && !fs::create_directory(fs::path(root) / startFolder, error)) {
    cleanUp();
    return Fail("cannot make " + startFolder + " in " + root + ": " + error.message());
  }
  ChildRun run{{}, {}, 0};
  // The first function runs in the child, where startDriver makes the driver; the second runs here
  // and gathers the records in the order they arrive.
  auto end = RunChildProcess(
      "the installer",
      [&](int recordFd) {
        RunChild(path.empty() ? WithZeroPackage(release) : release, root, startFolder, startDriver,
                 recordFd);
      },
      [&](std::string_view records) { run.records.append(records); });
  cleanUp();
  if (!end.ok()) return end.failure();
  run.report = std::move(end.value().report);
  // A code other than 0 is still a result and not an error: the caller tells the endings apart, as
  // PreviewScreen does with its code 98.
  run.exitCode = end.value().exitCode;
  return run;
}
