// A byte range of an open host file presented under a DOS name: it reads, seeks, sizes and
// copies as a file that starts at the range, and erasing it leaves the host file alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/posix/presented_files.h"
#include "platform/testing/test_machine.h"
#include "tests/support/temp_drive.h"

namespace {

std::string Bytes(size_t count, unsigned seed) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 13 + i / 256 + seed);
  return bytes;
}

class PresentedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    drive.WriteFile("HOST.BIN", prefix + payload);
    fd = open(drive.HostPath("HOST.BIN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PresentFileRange(drive.Root(), "PKG.DAT", fd, static_cast<int64_t>(prefix.size()));
  }
  void TearDown() override {
    SetIoChecking(true);
    close(fd);
  }
  TempDrive drive;
  const std::string prefix = Bytes(1000, 1);
  const std::string payload = Bytes(200000, 2);
  int fd = -1;
};

TEST_F(PresentedFiles, ReadLikeAFileThatStartsAtTheRange) {
  RecordFile file;
  OpenRecordFile(file, Lit("pkg.dat"), 1);  // a DOS name, found without case
  EXPECT_EQ(RecordCount(file), static_cast<int32_t>(payload.size()));
  char two[2];
  ReadRecords(file, two, 2);
  EXPECT_EQ(std::string(two, 2), payload.substr(0, 2));
  SeekRecord(file, 150000);
  char some[5];
  ReadRecords(file, some, 5);
  EXPECT_EQ(std::string(some, 5), payload.substr(150000, 5));
  SeekRecord(file, static_cast<int32_t>(payload.size()));
  EXPECT_TRUE(AtEnd(file));
  CloseRecordFile(file);

  // A byte stream copied out of it, past its end: the payload, then byte 26.
  ByteStream from{};
  ByteStream to{};
  OpenByteStream(from, Lit("PKG.DAT"));
  CreateByteStream(to, Lit("OUT.DAT"));
  WriteByte(to, ReadByte(from));
  CopyStreamBytes(from, to, static_cast<int32_t>(payload.size()) + 9);
  CloseByteStream(to);
  CloseByteStream(from);
  EXPECT_EQ(drive.ReadFile("OUT.DAT"), payload + std::string(10, '\x1a'));
}

TEST_F(PresentedFiles, ErasingEndsItAndLeavesTheHostFile) {
  EraseFile(Lit("PKG.DAT"));
  EXPECT_EQ(drive.ReadFile("HOST.BIN"), prefix + payload);
  EXPECT_FALSE(drive.Exists("PKG.DAT"));
  SetIoChecking(false);
  ByteStream again{};
  OpenByteStream(again, Lit("PKG.DAT"));
  EXPECT_EQ(TakeIoError(), kFileNotFound);
}

TEST_F(PresentedFiles, CreatingTheNameMakesAnOrdinaryFile) {
  RecordFile file;
  CreateRecordFile(file, Lit("PKG.DAT"), 1);
  WriteRecords(file, "new", 3);
  CloseRecordFile(file);
  EXPECT_EQ(drive.ReadFile("PKG.DAT"), "new");
  EXPECT_EQ(drive.ReadFile("HOST.BIN"), prefix + payload);
  RecordFile reread;
  OpenRecordFile(reread, Lit("PKG.DAT"), 1);
  EXPECT_EQ(RecordCount(reread), 3);
  CloseRecordFile(reread);
}

}  // namespace
