// The installer's footprint: a complete scripted installation on the test backend with the
// logic on a stack of 8 KB below which a guard page faults, counting the heap calls that
// the logic makes (none) apart from those of the platform code it calls. The host platform
// code runs on a stack of its own, as DOS services do on the target: with its path buffers
// of PATH_MAX bytes for realpath and getcwd it needs some 12 KB more than the logic.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "installer/sequence.h"
#include "installer/startup.h"
#include "package/package_crc.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "tests/installer/footprint/guarded_stack.h"
#include "tests/installer/footprint/heap_counter.h"
#include "tests/installer/footprint/platform_stack.h"
#include "tests/installer/footprint/probe_library.h"
#include "tests/support/temp_drive.h"

namespace {

constexpr size_t kInstallerStackBytes = 8 * 1024;
constexpr size_t kPlatformStackBytes = 1024 * 1024;
constexpr char kLogicLibrary[] = "libfootprint_logic.so";
constexpr char kProbeLibrary[] = "libfootprint_probe.so";

// Static storage: the block is far bigger than the stack under test.
ReleaseBlock footprintBlock;

struct ReleaseFile {
  const char* tableName;
  const char* installedPath;  // empty: a directory entry
  std::string bytes;          // as installed
};

std::string Varied(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) ^ (i >> 8));
  return bytes;
}

// What the viewer leaves in its current directory, the start directory.
constexpr char kViewerMark[] = "START/VIEWED.MRK";

std::vector<ReleaseFile> Files() {
  return {
      {"FILE_ID.DIZ", "DEST/FILE_ID.DIZ", "A release to measure the installer by.\r\n"},
      {"MANUAL.DO_", "DEST/MANUAL.DOC", Varied(3000, 1)},  // two blocks of the decoder
      {"VIEW.EXE", "DEST/VIEW.EXE", "#!/bin/sh\necho viewer ran > VIEWED.MRK\n"},
      {"DATA", "", ""},
      {"BIG.BIN", "DEST/DATA/BIG.BIN", Varied(10000, 2)},  // five blocks of the separation
      {"EMPTY.DAT", "DEST/DATA/EMPTY.DAT", ""},
  };
}

// The block and the installer file: a stub image of filler, then the package.
void MakeRelease(const TempDrive& drive) {
  std::memset(&footprintBlock, 0, sizeof footprintBlock);
  ReleaseBlock& block = footprintBlock;
  block.tableCapacity = kTableCapacity;
  block.barStep = 4.0;
  Assign(block.viewerName, Lit("\\VIEW.EXE"));
  for (unsigned i = 0; i < kTextBufferBytes; i += 2) {
    block.screenImage[i] = ' ';
    block.screenImage[i + 1] = 0x0F;
  }
  block.releaserField = EncodeReleaserField(Lit("FOOTPRINT"));
  Assign(block.dateText, Lit("01-02-03"));
  Assign(block.timeText, Lit("04:05"));
  const std::string stub(512, 'S');
  block.stubImageSize = static_cast<int32_t>(stub.size());
  std::string package;
  for (const ReleaseFile& file : Files()) {
    FileEntry& entry = block.table[block.entryCount++];
    Assign(entry.name, Lit(file.tableName));
    entry.packageOffset = static_cast<int32_t>(package.size());
    if (*file.installedPath == 0) {
      entry.kind = kDirectoryEntry;
      continue;
    }
    entry.kind = kFileEntry;
    std::string stored = file.bytes;
    if (std::string(file.tableName).back() == '_') {  // every byte a word, low byte first
      stored.clear();
      for (char c : file.bytes) stored += std::string{c, '\0'};
    }
    entry.size = static_cast<int32_t>(stored.size());
    package += stored;
  }
  block.packageCrc = PackageCrcValue(
      UpdatePackageCrc(kPackageCrcStart, reinterpret_cast<const uint8_t*>(package.data()),
                       static_cast<uint32_t>(package.size())));
  drive.WriteFile("INSTALL.EXE", stub + package);
  VirtualSetOwnExecutablePath("C:\\INSTALL.EXE");
}

void RunInstaller() {
  RunStartup(footprintBlock);
  RunInstallerSequence(footprintBlock);  // ends the program
}

// A counter in memory that a forked child shares with its parent.
uint64_t* SharedCounter() {
  void* page =
      mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<uint64_t*>(page);
}

TEST(Footprint, CompleteInstallationRunsOnAnEightKilobyteStackWithoutHeap) {
  ASSERT_TRUE(WatchLibrary(kLogicLibrary)) << kLogicLibrary << " is not loaded";
  uint64_t* platformCalls = SharedCounter();
  ASSERT_NE(platformCalls, nullptr);
  TempDrive drive;
  TestMachineReset();
  MakeRelease(drive);
  drive.MakeDirectory("START");
  ASSERT_EQ(chdir(drive.HostPath("START").c_str()), 0);
  // The destination, the key that starts unpacking and the final key.
  TestPushText("C:\\DEST\r");
  TestPushKey(' ');
  TestPushKey(' ');

  // Shared, so that the parent can see how deep the child went. No other process writes it:
  // the one fork below the logic (RunProgram's) happens on the private platform stack.
  GuardedStack logicStack(kInstallerStackBytes, StackSharing::kShared);
  GuardedStack platformStack(kPlatformStackBytes);
  ASSERT_TRUE(logicStack.Ok());
  ASSERT_TRUE(platformStack.Ok());
  const ChildResult result = RunInChild([&] {
    footprintPlatformStackTop = platformStack.Top();
    footprintPlatformCallCount = platformCalls;
    ResetAllocationCounts();
    CountAllocationsInThisProcess(true);
    logicStack.Run(RunInstaller);
  });
  const AllocationCounts counts = CountedAllocations();

  ASSERT_EQ(result.signal, 0) << "the installer ran off its stack (" << strsignal(result.signal)
                              << ")";
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  for (const ReleaseFile& file : Files()) {
    if (*file.installedPath == 0) continue;
    EXPECT_TRUE(drive.Exists(file.installedPath)) << file.installedPath;
    EXPECT_TRUE(drive.ReadFile(file.installedPath) == file.bytes) << file.installedPath;
  }
  EXPECT_FALSE(drive.Exists("START/TEMPINST.TRV"));
  EXPECT_EQ(drive.ReadFile(kViewerMark), "viewer ran\n");

  EXPECT_EQ(counts.fromWatched, 0u) << "heap calls made by the installer's logic";
  // The platform code below it does allocate (host paths as strings): the counter was live.
  EXPECT_GT(counts.all, 0u);
  // The logic really ran on the small stack, and its platform calls beside it.
  const size_t used = logicStack.BytesUsed();
  EXPECT_GT(used, 1024u);
  EXPECT_GT(*platformCalls, 100u);
  RecordProperty("logic_stack_bytes", static_cast<int>(used));
  std::cout << "logic stack: " << used << " of " << logicStack.Size() << " bytes; "
            << *platformCalls << " platform calls on their own stack; " << counts.all
            << " heap calls, " << counts.fromWatched << " of them by the logic\n";
}

// A function that needs twice the stack it gets, written from the top down in steps
// smaller than a page, so that the first write past the end lands on the guard page.
void NeedSixteenKilobytes() {
  volatile uint8_t frame[16 * 1024];
  for (size_t i = sizeof frame; i >= 512; i -= 512) frame[i - 1] = 1;
}

TEST(GuardedStack, RunningPastTheEndFaultsOnTheGuardPage) {
  GuardedStack stack(kInstallerStackBytes);
  ASSERT_TRUE(stack.Ok());
  const ChildResult result = RunInChild([&] { stack.Run(NeedSixteenKilobytes); });
  EXPECT_EQ(result.signal, SIGSEGV);
}

TEST(GuardedStack, ReportsHowDeepAFunctionWrote) {
  GuardedStack stack(kInstallerStackBytes);
  ASSERT_TRUE(stack.Ok());
  stack.Run([] {
    volatile uint8_t frame[3000];
    frame[0] = 1;
    asm volatile("" : : "r"(frame) : "memory");
  });
  EXPECT_GE(stack.BytesUsed(), 3000u);
  EXPECT_LT(stack.BytesUsed(), 4096u);
}

TEST(HeapCounter, CountsTheWatchedLibrarysCallsAndNoOthers) {
  ASSERT_TRUE(WatchLibrary(kProbeLibrary)) << kProbeLibrary << " is not loaded";
  CountAllocationsInThisProcess(true);
  void* ours = std::malloc(32);
  asm volatile("" : : "r"(ours) : "memory");  // kept, not folded with its free
  void* probes = ProbeMalloc(32);
  int* probesNew = ProbeNew();
  const AllocationCounts counts = CountedAllocations();
  CountAllocationsInThisProcess(false);
  std::free(ours);
  std::free(probes);
  delete probesNew;
  EXPECT_EQ(counts.fromWatched, 2u);
  EXPECT_GE(counts.all, 3u);
}

}  // namespace
