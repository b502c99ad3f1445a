// I/O checking and the run-time error report, with host faults from real file systems
// (/dev/full, small and write-protected tmpfs mounts) and, where none can show one, injected.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/test_system_calls.h"
#include "tests/support/temp_drive.h"

namespace {

constexpr const char* kThisFile = "tests/platform/dos_errors_tests.cpp";
constexpr int kNoMountsHere = 77;  // a child's exit code: this sandbox allows no mounts

std::string Report(int code, int line) {
  char text[200];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s:%d.\n", code, kThisFile, line);
  return text;
}

// The report of a failure somewhere in this file, where the exact line is not the point.
testing::Matcher<std::string> ReportFromThisFile(const char* code) {
  return testing::MatchesRegex(std::string("Runtime error ") + code +
                               " at tests/platform/dos_errors_tests\\.cpp:[0-9]+\\.\n");
}

// Gives the calling (child) process a mount table of its own, so its mounts vanish with it;
// without the privilege for that, a user namespace that maps this user onto itself.
bool OwnMountTable() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A small RAM disk at hostDirectory, inside the child's own mount table.
bool MountSmallDisk(const std::string& hostDirectory, const char* size) {
  if (!OwnMountTable()) return false;
  std::string options = std::string("size=") + size;
  return mount("tmpfs", hostDirectory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool WriteProtect(const std::string& hostDirectory) {
  return mount(nullptr, hostDirectory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

class DosErrors : public ::testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }
  void TearDown() override {
    SetIoChecking(true);
    ClearHostFaults();
  }
  TempDrive drive;
};

TEST_F(DosErrors, OpeningAMissingFileEndsWithReport002) {
  RecordFile file{-1, 1};
  const int line = __LINE__ + 1;
  ChildResult result = RunInChild([&] { OpenRecordFile(file, Lit("MISSING.DAT"), 1); });
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardOutput, Report(2, line));
}

// Claimed files go before the report, wherever the current directory has moved since; a
// released claim or a file never claimed stays, and so does everything on a plain end.
TEST_F(DosErrors, ARunTimeErrorErasesTheClaimedScratchFilesOnly) {
  drive.MakeDirectory("SUB");
  for (const char* name : {"MINE.TMP", "SUB/MINE2.TMP", "GIVEN.TMP", "OTHER.TMP"})
    drive.WriteFile(name, "x");
  ChildResult result = RunInChild([] {
    ClaimScratchFile(Lit("MINE.TMP"));
    ClaimScratchFile(Lit("GIVEN.TMP"));
    ReleaseScratchFile(Lit("GIVEN.TMP"));
    ChangeDirectory(Lit("SUB"));
    ClaimScratchFile(Lit("MINE2.TMP"));
    RecordFile file;
    OpenRecordFile(file, Lit("MISSING.DAT"), 1);
  });
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(drive.Exists("MINE.TMP"));
  EXPECT_FALSE(drive.Exists("SUB/MINE2.TMP"));
  EXPECT_TRUE(drive.Exists("GIVEN.TMP"));
  EXPECT_TRUE(drive.Exists("OTHER.TMP"));

  drive.WriteFile("MINE.TMP", "x");
  result = RunInChild([] {
    ClaimScratchFile(Lit("MINE.TMP"));
    EndProgram(0);
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(drive.Exists("MINE.TMP"));
}

TEST_F(DosErrors, UncheckedFailuresAreKeptUntilTaken) {
  ChildResult result = RunInChild([] {
    SetIoChecking(false);
    RecordFile file;
    OpenRecordFile(file, Lit("MISSING.DAT"), 1);
    MakeDirectory(Lit("NEW"));  // a success does not hide the failure before it
    uint16_t first = TakeIoError();
    std::printf("%u %u\n", first, TakeIoError());
    SetIoChecking(true);
    MakeDirectory(Lit("NEW"));
  });
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.standardOutput, testing::StartsWith("2 0\n"));
  EXPECT_THAT(result.standardOutput.substr(4), ReportFromThisFile("005"));
  EXPECT_TRUE(drive.Exists("NEW"));
}

TEST_F(DosErrors, EndProgramEndsWithTheCodeAndFlushesOutput) {
  ChildResult result = RunInChild([] {
    std::printf("written before the end");
    EndProgram(7);
  });
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(result.standardOutput, "written before the end");
}

// Writes held back by a stream fail when the buffer goes out: at the close.
TEST_F(DosErrors, DiskFullAtTheWrite) {
  SetIoChecking(false);
  RecordFile file;
  CreateRecordFile(file, Lit("FULL.DAT"), 2);
  ASSERT_EQ(TakeIoError(), kIoOk);
  InjectHostFault(HostCall::kWrite, ENOSPC, 100);
  WriteRecords(file, "abcd", 2);
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kShortWrite);

  ByteStream stream{};
  CreateByteStream(stream, Lit("full.dat"));
  WriteByte(stream, 'x');  // stays in the buffer until the close
  EXPECT_EQ(TakeIoError(), kIoOk);
  CloseByteStream(stream);
  EXPECT_EQ(TakeIoError(), kShortWrite);
  EXPECT_EQ(stream.mode, StreamMode::kClosed);
  ClearHostFaults();
}

TEST_F(DosErrors, DiskFullOnASmallDiskEndsWithReport101) {
  drive.MakeDirectory("small");
  ChildResult result = RunInChild([&] {
    if (!MountSmallDisk(drive.HostPath("small"), "16k")) _exit(kNoMountsHere);
    ByteStream stream{};
    CreateByteStream(stream, Lit("C:\\SMALL\\BIG.DAT"));
    for (int i = 0; i < 65536; ++i) {
      WriteByte(stream, static_cast<uint8_t>(i));
    }
    CloseByteStream(stream);
  });
  if (result.exitCode == kNoMountsHere) GTEST_SKIP() << "no mounts in this sandbox";
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_THAT(result.standardOutput, ReportFromThisFile("101"));
}

TEST_F(DosErrors, WriteProtectedDiskReadsButTakesNoChanges) {
  drive.MakeDirectory("floppy");
  ChildResult result = RunInChild([&] {
    if (!MountSmallDisk(drive.HostPath("floppy"), "64k")) _exit(kNoMountsHere);
    drive.WriteFile("floppy/readme.txt", "on the floppy");
    drive.MakeDirectory("floppy/sub");
    if (!WriteProtect(drive.HostPath("floppy"))) _exit(kNoMountsHere);
    SetIoChecking(false);
    RecordFile file;
    OpenRecordFile(file, Lit("FLOPPY\\README.TXT"), 1);
    std::printf("open %u\n", TakeIoError());
    CloseRecordFile(file);
    MakeDirectory(Lit("FLOPPY\\NEW"));
    std::printf("make directory %u\n", TakeIoError());
    EraseFile(Lit("FLOPPY\\README.TXT"));
    std::printf("erase %u\n", TakeIoError());
    ChangeFileName(Lit("FLOPPY\\README.TXT"), Lit("FLOPPY\\OTHER.TXT"));
    std::printf("rename %u\n", TakeIoError());
    ChangeDirectory(Lit("FLOPPY\\SUB"));
    std::printf("change directory %u\n", TakeIoError());
    SetIoChecking(true);
    CreateRecordFile(file, Lit("NEW.DAT"), 1);
  });
  if (result.exitCode == kNoMountsHere) GTEST_SKIP() << "no mounts in this sandbox";
  EXPECT_EQ(result.exitCode, 150);
  const std::string codes =
      "open 0\nmake directory 150\nerase 150\nrename 150\nchange directory 0\n";
  EXPECT_THAT(result.standardOutput, testing::StartsWith(codes));
  EXPECT_THAT(result.standardOutput.substr(codes.size()), ReportFromThisFile("150"));
}

TEST_F(DosErrors, TooManyOpenFiles) {
  drive.WriteFile("A.DAT", "a");
  ChildResult result = RunInChild([] {
    int lowestFree = dup(0);
    close(lowestFree);
    rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    setrlimit(RLIMIT_NOFILE, &limit);
    RecordFile file;
    OpenRecordFile(file, Lit("A.DAT"), 1);
  });
  EXPECT_EQ(result.exitCode, 4);
}

// Faults no real file system here shows on demand: each operation runs unchecked with the
// next host call of its kind failing.
TEST_F(DosErrors, InjectedDeviceErrors) {
  drive.WriteFile("IN.DAT", "input");
  struct Case {
    const char* what;
    HostCall call;
    int error;
    uint16_t code;
    std::function<void()> operation;
  } cases[] = {
      {"read", HostCall::kRead, EIO, kGeneralFailure,
       [] {
         RecordFile file;
         OpenRecordFile(file, Lit("IN.DAT"), 1);
         uint8_t buffer[2];
         ReadRecords(file, buffer, 2);
         CloseRecordFile(file);
       }},
      {"stream refill", HostCall::kRead, EIO, kGeneralFailure,
       [] {
         ByteStream stream{};
         OpenByteStream(stream, Lit("IN.DAT"));
         ReadByte(stream);
         CloseByteStream(stream);
       }},
      {"write", HostCall::kWrite, EIO, kGeneralFailure,
       [] {
         RecordFile file;
         CreateRecordFile(file, Lit("OUT.DAT"), 1);
         WriteRecords(file, "x", 1);
         CloseRecordFile(file);
       }},
      {"create on a write-protected disk", HostCall::kOpen, EROFS, kWriteProtected,
       [] {
         RecordFile file{-1, 1};
         CreateRecordFile(file, Lit("OUT.DAT"), 1);
       }},
      {"open on a drive not ready", HostCall::kOpen, ENXIO, kDriveNotReady,
       [] {
         ByteStream stream{};
         OpenByteStream(stream, Lit("IN.DAT"));
       }},
      {"close", HostCall::kClose, EIO, kGeneralFailure,
       [] {
         RecordFile file;
         OpenRecordFile(file, Lit("IN.DAT"), 1);
         CloseRecordFile(file);
         EXPECT_EQ(file.handle, -1);
       }},
      {"make directory", HostCall::kMakeDirectory, EIO, kGeneralFailure,
       [] { MakeDirectory(Lit("NEW")); }},
  };
  SetIoChecking(false);
  for (const Case& c : cases) {
    TakeIoError();
    InjectHostFault(c.call, c.error);
    c.operation();
    EXPECT_EQ(TakeIoError(), c.code) << c.what;
    ClearHostFaults();
  }
}

}  // namespace
