// Record files, byte streams, erasing and renaming on a temporary drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/io_check.h"
#include "tests/platform/dos_fixture.h"

namespace {

using DosFiles = UncheckedDosTest;

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on. As 7 shares no factor with 256, all 256
// values come up before the pattern repeats, so a lost, doubled or swapped buffer shows when the
// content is compared.
std::string Bytes(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 7 + 3);
  return bytes;
}

// Five bytes in records of 2 make 5 / 2 = 2 whole records; the fifth byte belongs to no counted
// record, yet a large enough read still delivers it.
TEST_F(DosFiles, FiveByteFileWithTwoByteRecords) {
  drive.WriteFile("FIVE.DAT", "abcde");
  RecordFile file;
  OpenRecordFile(file, Lit("FIVE.DAT"), 2);
  EXPECT_EQ(RecordCount(file), 2);
  EXPECT_FALSE(AtEnd(file));  // RecordCount left the position at 0

  uint8_t buffer[4096] = {};
  // 2048 records of 2 bytes are exactly the 4096 bytes of the buffer, so a larger count here would
  // need a larger buffer.
  EXPECT_EQ(ReadRecordsCounted(file, buffer, 2048), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "abcde");  // partial record too
  EXPECT_TRUE(AtEnd(file));
  // A counted read at the end returns 0 and is no error, which the check after the close confirms
  // for the whole sequence.
  EXPECT_EQ(ReadRecordsCounted(file, buffer, 2048), 0);
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
}

TEST_F(DosFiles, SeekCountsInRecords) {
  drive.WriteFile("WORDS.DAT", "0123456789");
  RecordFile file;
  OpenRecordFile(file, Lit("WORDS.DAT"), 2);
  // Record 3 of 2 bytes starts at byte 3 * 2 = 6, where "67" stands. Record 5 is byte 10, the size
  // of the file: seeking right to the end is allowed.
  SeekRecord(file, 3);
  uint8_t buffer[2];
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "67");
  SeekRecord(file, 5);
  EXPECT_TRUE(AtEnd(file));
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
}

// ReadRecords takes its count as a demand: where ReadRecordsCounted would return a smaller number,
// it records kShortRead. The first read uses up the one byte, so the second finds none.
TEST_F(DosFiles, ExactReadOfMoreThanTheFileHoldsIsShortRead) {
  drive.WriteFile("ONE.DAT", "x");
  RecordFile file;
  OpenRecordFile(file, Lit("ONE.DAT"), 1);
  uint8_t buffer[2];
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeIoError(), kIoOk);
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeIoError(), kShortRead);
  CloseRecordFile(file);
}

TEST_F(DosFiles, CreateTruncatesAndWritesRecords) {
  drive.WriteFile("OUT.DAT", "old contents that must go");
  RecordFile file;
  CreateRecordFile(file, Lit("OUT.DAT"), 2);
  EXPECT_EQ(RecordCount(file), 0);
  WriteRecords(file, "abcdef", 3);
  // Counting after the write puts the position back where it was, at the end, so AtEnd still holds
  // on the next line.
  EXPECT_EQ(RecordCount(file), 3);
  EXPECT_TRUE(AtEnd(file));
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("OUT.DAT"), "abcdef");
}

TEST_F(DosFiles, ReadOnlyFileOpensForReadingButTakesNoWrites) {
  drive.WriteFile("LOCKED.DAT", "data");
  chmod(drive.HostPath("LOCKED.DAT").c_str(), 0444);
  RecordFile file;
  // The open succeeds although writing is not permitted; the refusal comes with the first write.
  // Taking the code in between shows which of the two calls failed.
  OpenRecordFile(file, Lit("LOCKED.DAT"), 1);
  EXPECT_EQ(TakeIoError(), kIoOk);
  WriteRecords(file, "x", 1);  // opened for reading only
  EXPECT_EQ(TakeIoError(), kAccessDenied);
  CloseRecordFile(file);
  EXPECT_EQ(drive.ReadFile("LOCKED.DAT"), "data");
}

TEST_F(DosFiles, OpeningWhatIsNoFile) {
  drive.MakeDirectory("SUB");
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"MISSING.DAT", kFileNotFound},  {"NODIR\\MISSING.DAT", kPathNotFound},
      {"SUB", kAccessDenied},          {"D:\\MISSING.DAT", kPathNotFound},
      {"C:\\NODIR\\X", kPathNotFound},
  };
  // A missing last name gives kFileNotFound, while a missing directory or drive before it gives
  // kPathNotFound. The handle starts at -1 and must still be -1 after the failed open, so that
  // later calls see a closed file.
  for (const Case& c : cases) {
    RecordFile file{-1, 1};
    OpenRecordFile(file, Lit(c.name), 1);
    EXPECT_EQ(TakeIoError(), c.code) << c.name;
    EXPECT_EQ(file.handle, -1) << c.name;
  }
}

TEST_F(DosFiles, ClosedFilesAndStreamsInTheWrongMode) {
  drive.WriteFile("IN.DAT", "abc");
  uint8_t buffer[4];
  RecordFile closed{-1, 1};
  ReadRecords(closed, buffer, 1);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
  CloseRecordFile(closed);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);

  // A zero-initialised stream counts as closed, so reading, writing and even closing it give
  // kFileNotOpen.
  ByteStream stream{};
  ReadByte(stream);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
  WriteByte(stream, 1);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
  CloseByteStream(stream);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);

  OpenByteStream(stream, Lit("IN.DAT"));
  // A stream open in the other direction has codes of its own, and the refused call leaves it
  // open: it still has to be closed.
  WriteByte(stream, 1);
  EXPECT_EQ(TakeIoError(), kNotOpenForOutput);
  CloseByteStream(stream);

  CreateByteStream(stream, Lit("OUT.DAT"));
  ReadByte(stream);
  EXPECT_EQ(TakeIoError(), kNotOpenForInput);
  CloseByteStream(stream);
  EXPECT_EQ(TakeIoError(), kIoOk);
}

// The 300 bytes are more than two buffers of 128, so reading them also crosses refills. A returned
// 26 can be data or the end, hence the loop goes by the known size and does not stop at the value.
TEST_F(DosFiles, ReadByteIsUntranslatedAndGives26PastTheEnd) {
  std::string content = Bytes(300);
  content[0] = 13;
  content[1] = 10;
  content[2] = 26;  // an end-of-file mark inside the data is data
  drive.WriteFile("DATA.BIN", content);
  ByteStream stream{};
  OpenByteStream(stream, Lit("DATA.BIN"));
  std::string read;
  for (size_t i = 0; i < content.size(); ++i) read += static_cast<char>(ReadByte(stream));
  EXPECT_EQ(read, content);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadByte(stream), 26);
  CloseByteStream(stream);
  EXPECT_EQ(TakeIoError(), kIoOk);
}

// Read through a second handle, as the program itself would see the file.
std::string ReadThroughDos(TextView name) {
  RecordFile file;
  OpenRecordFile(file, name, 1);
  // With records of 1 byte the record count is the size in bytes. Counting leaves the position at
  // 0, so the read that follows gets the whole file; its 16-bit count limits this helper to 65535
  // bytes.
  std::string bytes(static_cast<size_t>(RecordCount(file)), '\0');
  ReadRecords(file, bytes.data(), static_cast<uint16_t>(bytes.size()));
  CloseRecordFile(file);
  return bytes;
}

TEST_F(DosFiles, WriteByteWritesWhenTheBufferIsFullAndOnClose) {
  std::string content = Bytes(300);
  ByteStream stream{};
  CreateByteStream(stream, Lit("OUT.BIN"));
  for (char ch : content) WriteByte(stream, static_cast<uint8_t>(ch));
  // 300 = 2 * 128 + 44: the last 44 bytes are still in the stream's buffer and reach the file at
  // the close. Flushing earlier, or later, than at a full buffer would change what the second
  // handle sees here.
  EXPECT_EQ(ReadThroughDos(Lit("OUT.BIN")), content.substr(0, 256));  // two full buffers
  CloseByteStream(stream);
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("OUT.BIN"), content);
}

TEST_F(DosFiles, UpperCaseNamesFindLowerCaseHostEntries) {
  drive.MakeDirectory("games/sub");
  drive.WriteFile("games/sub/readme.txt", "found");
  RecordFile file;
  OpenRecordFile(file, Lit("C:\\GAMES\\SUB\\README.TXT"), 1);
  uint8_t buffer[5];
  ReadRecords(file, buffer, 5);
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "found");

  // A new name is created as given, in the directory that was found.
  CreateRecordFile(file, Lit("C:/GAMES/SUB/NEW.DAT"), 1);
  CloseRecordFile(file);
  EXPECT_TRUE(drive.Exists("games/sub/NEW.DAT"));
}

// The exact spelling wins over other cases; a name that only case twins match is refused.
TEST_F(DosFiles, ExactMatchWinsOverOtherCases) {
  drive.WriteFile("data.txt", "lower");
  // Two files differing in case alone need a case-sensitive host file system; elsewhere this write
  // would land in the first file.
  drive.WriteFile("DATA.TXT", "upper");
  drive.WriteFile("Mixed.Txt", "mixed");
  struct Case {
    const char* name;
    const char* content;  // nullptr: refused as a path that is not there
  } cases[] = {
      {"data.txt", "lower"}, {"DATA.TXT", "upper"}, {"Data.txt", nullptr}, {"MIXED.TXT", "mixed"}};
  // "Data.txt" matches two entries and neither exactly, so there is no telling which is meant.
  // "MIXED.TXT" matches a single entry and is found.
  for (const Case& c : cases) {
    RecordFile file{-1, 1};
    OpenRecordFile(file, Lit(c.name), 1);
    if (c.content == nullptr) {
      EXPECT_EQ(file.handle, -1) << c.name;
      EXPECT_EQ(TakeIoError(), kPathNotFound) << c.name;
      continue;
    }
    uint8_t buffer[5];
    ReadRecords(file, buffer, 5);
    CloseRecordFile(file);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), c.content) << c.name;
  }
  EXPECT_EQ(TakeIoError(), kIoOk);
}

// The last 6 of the 85 characters are dropped without an error, and the file appears under the
// shortened name.
TEST_F(DosFiles, NamesAreCutTo79Characters) {
  std::string name(85, 'N');
  RecordFile file;
  CreateRecordFile(file, Lit(name.c_str()), 1);
  CloseRecordFile(file);
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_TRUE(drive.Exists(std::string(79, 'N')));
  EXPECT_FALSE(drive.Exists(name));
}

TEST_F(DosFiles, ProgramNamesAreCreatedExecutable) {
  // The permission bits of a new file depend on the process's umask. Fixing it at 022 makes them
  // predictable, for example 0666 without 022 is 0644; the earlier mask is put back at the end.
  mode_t previous = umask(022);
  struct Case {
    const char* name;
    mode_t mode;
  } cases[] = {{"VIEW.EXE", 0755},   {"tool.com", 0755}, {"RUN.Bat", 0755},
               {"README.TXT", 0644}, {"EXE", 0644},      {"NOTEXE.EX", 0644}};
  // The extension decides, in any case of letters: "RUN.Bat" is executable, but "EXE" has no
  // extension and "EX" is not a program's.
  for (const Case& c : cases) {
    RecordFile file;
    CreateRecordFile(file, Lit(c.name), 1);
    CloseRecordFile(file);
    struct stat info {};
    ASSERT_EQ(stat(drive.HostPath(c.name).c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, c.mode) << c.name;
  }
  // Creating through a byte stream has to follow the same rule as creating a record file.
  ByteStream stream{};
  CreateByteStream(stream, Lit("STREAM.EXE"));
  CloseByteStream(stream);
  struct stat info {};
  ASSERT_EQ(stat(drive.HostPath("STREAM.EXE").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  umask(previous);
  EXPECT_EQ(TakeIoError(), kIoOk);
}

TEST_F(DosFiles, EraseFile) {
  drive.WriteFile("gone.txt", "x");
  drive.MakeDirectory("SUB");
  EraseFile(Lit("GONE.TXT"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_FALSE(drive.Exists("gone.txt"));

  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {{"GONE.TXT", kFileNotFound},
               {"NODIR\\GONE.TXT", kPathNotFound},
               {"SUB", kAccessDenied},
               {"D:\\GONE.TXT", kPathNotFound}};
  // The first case repeats the erase that has just succeeded, so the name is now missing. A
  // directory is refused with kAccessDenied and stays.
  for (const Case& c : cases) {
    EraseFile(Lit(c.name));
    EXPECT_EQ(TakeIoError(), c.code) << c.name;
  }
  EXPECT_TRUE(drive.Exists("SUB"));
}

TEST_F(DosFiles, ChangeFileNameNeverReplaces) {
  drive.WriteFile("TEMPUNP.TMP", "decoded");
  drive.WriteFile("data.bic", "older");
  // A plain host rename would replace an existing target, or on a case-sensitive system put a
  // second file beside "data.bic". The target is therefore looked up without regard to case, and
  // both files keep their contents.
  ChangeFileName(Lit("TEMPUNP.TMP"), Lit("DATA.BIC"));  // exists, in another case
  EXPECT_EQ(TakeIoError(), kAccessDenied);
  EXPECT_EQ(drive.ReadFile("TEMPUNP.TMP"), "decoded");
  EXPECT_EQ(drive.ReadFile("data.bic"), "older");

  ChangeFileName(Lit("tempunp.tmp"), Lit("OTHER.BIC"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_FALSE(drive.Exists("TEMPUNP.TMP"));
  EXPECT_EQ(drive.ReadFile("OTHER.BIC"), "decoded");

  ChangeFileName(Lit("MISSING"), Lit("ANY"));
  EXPECT_EQ(TakeIoError(), kFileNotFound);
  // A missing source is kFileNotFound, a missing target directory kPathNotFound; after the latter
  // the source keeps its old name.
  ChangeFileName(Lit("OTHER.BIC"), Lit("NODIR\\ANY"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  EXPECT_TRUE(drive.Exists("OTHER.BIC"));
}

}  // namespace
