// CopyStreamBytes from file to file: the same bytes and positions as a byte-by-byte copy,
// within one file system (the kernel copies) and across two (the copy goes through memory),
// and the run-time errors of a copy that fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/test_system_calls.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_drive.h"

namespace {

constexpr const char* kThisFile = "tests/platform/stream_copy_tests.cpp";

std::string Bytes(size_t count, unsigned seed) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 7 + i / 251 + seed);
  return bytes;
}

class StreamCopy : public ::testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }
  void TearDown() override {
    ClearHostFaults();
    SetIoChecking(true);
  }
  TempDrive drive;
  PrivateMounts mounts;  // after the drive: unmounted before it goes
};

// Some bytes go through the streams' buffers before the copy and after it, so the copy starts
// and ends in the middle of both files; the result must be what single bytes would give.
TEST_F(StreamCopy, GivesWhatSingleBytesWouldOnOneFileSystemAndAcrossTwo) {
  drive.MakeDirectory("OTHER");
  const bool otherMounted = mounts.SmallFileSystem(drive.HostPath("OTHER"), 4 << 20);
  const std::string source = Bytes(300000, 3);
  drive.WriteFile("SOURCE.DAT", source);
  struct Case {
    size_t count;
    const char* target;
  };
  const Case cases[] = {
      {0, "SAME.DAT"},
      {1, "SAME.DAT"},
      {127, "SAME.DAT"},
      {128, "SAME.DAT"},
      {129, "SAME.DAT"},
      {70000, "SAME.DAT"},
      {299990, "SAME.DAT"},
      {400000, "SAME.DAT"},  // past the end of the source: byte 26
      {70000, "OTHER\\ACROSS.DAT"},
      {400000, "OTHER\\ACROSS.DAT"},
  };
  for (const Case& c : cases) {
    const std::string target = c.target;
    if (target.rfind("OTHER", 0) == 0 && !otherMounted) continue;
    ByteStream from{};
    ByteStream to{};
    OpenByteStream(from, Lit("SOURCE.DAT"));
    CreateByteStream(to, Lit(c.target));
    std::string expected;
    for (int i = 0; i < 5; ++i) WriteByte(to, ReadByte(from));
    CopyStreamBytes(from, to, static_cast<int32_t>(c.count));
    for (int i = 0; i < 200; ++i) WriteByte(to, ReadByte(from));
    CloseByteStream(to);
    CloseByteStream(from);

    std::string padded = source + std::string(c.count + 205, '\x1a');
    expected = padded.substr(0, c.count + 205);
    std::string host = target;
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(drive.ReadFile(host), expected) << c.count << " bytes to " << c.target;
  }
  if (!otherMounted) GTEST_SKIP() << "no second file system can be mounted here";
}

// The disk fills inside the kernel's copy (package and file on one small file system): the
// same short write as with single bytes, at the copy's call.
TEST_F(StreamCopy, FullDiskInTheCopyIs101AtTheCall) {
  drive.MakeDirectory("SMALL");
  if (!mounts.SmallFileSystem(drive.HostPath("SMALL"), 64 * 1024))
    GTEST_SKIP() << "no small file system can be mounted here";
  drive.WriteFile("SMALL/SOURCE.DAT", Bytes(40000, 5));
  const int line = __LINE__ + 6;
  ChildResult result = RunInChild([] {
    ByteStream from{};
    ByteStream to{};
    OpenByteStream(from, Lit("SMALL\\SOURCE.DAT"));
    CreateByteStream(to, Lit("SMALL\\COPY.DAT"));
    CopyStreamBytes(from, to, 40000);
    CloseByteStream(to);
  });
  char report[200];
  std::snprintf(report, sizeof report, "Runtime error 101 at %s:%d.\n", kThisFile, line);
  EXPECT_EQ(result.exitCode, kShortWrite);
  EXPECT_EQ(result.standardOutput, report);
}

// A host fault on either side of the copy is that side's failure.
TEST_F(StreamCopy, HostFaultsInTheCopyAreItsFailures) {
  drive.WriteFile("SOURCE.DAT", Bytes(100000, 7));
  const struct {
    HostCall call;
    int error;
    uint16_t code;
  } cases[] = {{HostCall::kRead, EIO, kGeneralFailure}, {HostCall::kWrite, ENOSPC, kShortWrite}};
  SetIoChecking(false);
  for (const auto& c : cases) {
    ByteStream from{};
    ByteStream to{};
    OpenByteStream(from, Lit("SOURCE.DAT"));
    CreateByteStream(to, Lit("COPY.DAT"));
    TakeIoError();
    InjectHostFault(c.call, c.error);
    CopyStreamBytes(from, to, 100000);
    EXPECT_EQ(TakeIoError(), c.code);
    ClearHostFaults();
    CloseByteStream(to);
    CloseByteStream(from);
  }
}

}  // namespace
