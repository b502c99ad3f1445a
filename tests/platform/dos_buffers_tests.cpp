// The host-side buffers beneath the handles: what another handle, another program and the
// disk see of bytes read ahead or held back, on every way the program can end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_drive.h"

namespace {

constexpr const char* kThisFile = "tests/platform/dos_buffers_tests.cpp";

std::string Bytes(size_t count, unsigned seed) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 7 + seed);
  return bytes;
}

void WriteStream(ByteStream& stream, const std::string& bytes) {
  for (char ch : bytes) WriteByte(stream, static_cast<uint8_t>(ch));
}

class DosBuffers : public ::testing::Test {
 protected:
  void SetUp() override { TestMachineReset(); }
  void TearDown() override { SetIoChecking(true); }
  TempDrive drive;
};

// A reader that has read ahead must not keep the old bytes once the program rewrites the
// file through another handle: each 128-byte read sees the file as it stands.
TEST_F(DosBuffers, AReaderSeesWhatAnotherHandleWritesLater) {
  const std::string before = Bytes(200000, 1);
  const std::string after = Bytes(200000, 2);
  drive.WriteFile("DATA.BIN", before);
  SetIoChecking(false);
  ByteStream reader{};
  OpenByteStream(reader, Lit("DATA.BIN"));
  std::string read(1, static_cast<char>(ReadByte(reader)));  // one buffer of 128 taken

  RecordFile writer;
  CreateRecordFile(writer, Lit("data.bin"), 1);
  for (size_t done = 0; done < after.size(); done += 1000)
    WriteRecords(writer, after.data() + done, 1000);
  EXPECT_EQ(RecordCount(writer), 200000);
  while (read.size() < after.size()) read += static_cast<char>(ReadByte(reader));
  EXPECT_EQ(ReadByte(reader), 26);
  CloseByteStream(reader);
  CloseRecordFile(writer);
  EXPECT_EQ(TakeIoError(), kIoOk);
  // The first buffer came before the rewrite, everything after it from the new contents.
  EXPECT_EQ(read.substr(0, 128), before.substr(0, 128));
  EXPECT_TRUE(read.substr(128) == after.substr(128));
  EXPECT_EQ(drive.ReadFile("DATA.BIN"), after);
}

TEST_F(DosBuffers, PositionAndSizeCountWhatIsHeldBack) {
  SetIoChecking(false);
  RecordFile file;
  CreateRecordFile(file, Lit("OUT.DAT"), 2);
  const std::string words = Bytes(3000, 3);
  WriteRecords(file, words.data(), 1500);
  EXPECT_EQ(RecordCount(file), 1500);
  EXPECT_TRUE(AtEnd(file));
  SeekRecord(file, 1000);  // held-back bytes go out before the position moves
  EXPECT_FALSE(AtEnd(file));
  WriteRecords(file, "abcd", 2);
  EXPECT_EQ(RecordCount(file), 1500);
  SeekRecord(file, 1499);
  EXPECT_FALSE(AtEnd(file));
  WriteRecords(file, "wxyz", 2);  // over the last word and one past it
  EXPECT_EQ(RecordCount(file), 1501);
  EXPECT_TRUE(AtEnd(file));
  SeekRecord(file, 5000);  // a position past the end is no size
  EXPECT_EQ(RecordCount(file), 1501);
  EXPECT_TRUE(AtEnd(file));
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
  std::string expected = words;
  expected.replace(2000, 4, "abcd");
  expected.replace(2998, 2, "wxyz");
  EXPECT_EQ(drive.ReadFile("OUT.DAT"), expected);
}

// The program started at the end reads what this one wrote, closed or not.
TEST_F(DosBuffers, AProgramRunSeesEveryWriteMadeBeforeIt) {
  ByteStream script{};
  CreateByteStream(script, Lit("COPY.BAT"));
  WriteStream(script, "#!/bin/sh\ncat DATA.TXT > seen.txt\n");
  CloseByteStream(script);
  RecordFile data;
  CreateRecordFile(data, Lit("DATA.TXT"), 1);
  WriteRecords(data, "written, not closed", 19);

  EXPECT_EQ(RunProgram(Lit("COPY.BAT"), Lit("")), kIoOk);
  CloseRecordFile(data);
  EXPECT_EQ(drive.ReadFile("seen.txt"), "written, not closed");
}

// Whatever a 128-byte write would have put on the disk is there after the program ends,
// normally or through the run-time error report; a stream's own unfilled buffer is not.
TEST_F(DosBuffers, WrittenBytesReachTheDiskOnEveryEnd) {
  struct Case {
    const char* ending;
    int exitCode;
    std::function<void()> end;
  } cases[] = {
      {"EndProgram", 3, [] { EndProgram(3); }},
      {"run-time error", kFileNotFound,
       [] {
         RecordFile missing;
         OpenRecordFile(missing, Lit("MISSING.DAT"), 1);
       }},
  };
  const std::string streamed = Bytes(1000, 4);
  const std::string recorded = Bytes(10, 5);
  for (const Case& c : cases) {
    ChildResult result = RunInChild([&] {
      ByteStream stream{};
      CreateByteStream(stream, Lit("STREAM.DAT"));
      WriteStream(stream, streamed);
      RecordFile file;
      CreateRecordFile(file, Lit("RECORDS.DAT"), 1);
      WriteRecords(file, recorded.data(), 10);
      c.end();
    });
    EXPECT_EQ(result.exitCode, c.exitCode) << c.ending;
    EXPECT_EQ(drive.ReadFile("STREAM.DAT"), streamed.substr(0, 7 * 128)) << c.ending;
    EXPECT_EQ(drive.ReadFile("RECORDS.DAT"), recorded) << c.ending;
  }
}

// A full disk found only when held-back bytes go out is still the write's failure: at the
// close, or at the end of the program, which then ends with the write's report.
TEST_F(DosBuffers, HeldBackBytesThatDoNotFitFailWith101) {
  drive.MakeDirectory("small");
  PrivateMounts mounts;
  if (!mounts.SmallFileSystem(drive.HostPath("small"), 16 * 1024))
    GTEST_SKIP() << "no small file system can be mounted here";
  const std::string bytes = Bytes(40000, 6);

  SetIoChecking(false);
  RecordFile file;
  CreateRecordFile(file, Lit("SMALL\\CLOSED.DAT"), 1);
  WriteRecords(file, bytes.data(), 40000);
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kShortWrite);
  EraseFile(Lit("SMALL\\CLOSED.DAT"));
  SetIoChecking(true);

  const int line = __LINE__ + 4;
  ChildResult result = RunInChild([&] {
    RecordFile open;
    CreateRecordFile(open, Lit("SMALL\\OPEN.DAT"), 1);
    WriteRecords(open, bytes.data(), 40000);
    EndProgram(0);
  });
  EXPECT_EQ(result.exitCode, kShortWrite);
  char report[200];
  std::snprintf(report, sizeof report, "Runtime error 101 at %s:%d.\n", kThisFile, line);
  EXPECT_EQ(result.standardOutput, report);
}

}  // namespace
