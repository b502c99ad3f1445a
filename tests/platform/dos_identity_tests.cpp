// Files the program made are known by what they are, not by their names: someone else's file
// under a name it creates is replaced, and a name swapped to another file afterwards leads
// its reads, renames and erases nowhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/files/backend.h"
#include "platform/io_check.h"
#include "tests/platform/dos_fixture.h"

namespace {

using DosIdentity = UncheckedDosTest;

std::string ReadFd(int fd) {
  std::string bytes(64, '\0');
  const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

// Another user's file, written into while it is open elsewhere: what it holds stays theirs.
TEST_F(DosIdentity, AFileOthersMayWriteIsReplacedNotWrittenInto) {
  drive.WriteFile("SHARED.DAT", "theirs");
  chmod(drive.HostPath("SHARED.DAT").c_str(), 0666);
  const int theirs = open(drive.HostPath("SHARED.DAT").c_str(), O_RDWR);
  ASSERT_GE(theirs, 0);
  CreateThroughDos("SHARED.DAT", "ours");
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("SHARED.DAT"), "ours");
  EXPECT_EQ(ReadFd(theirs), "theirs");
  struct stat info;
  ASSERT_EQ(stat(drive.HostPath("SHARED.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0022, 0u);
  close(theirs);
}

// A claimed scratch file whose name someone renames another file over: reading it, renaming
// it and erasing it all reach the file that was made; the other file is left as it is.
TEST_F(DosIdentity, AScratchFileRenamedOverIsStillTheOneReadRenamedAndErased) {
  const std::string scratch = drive.HostPath("TEMPUNP.TMP");
  auto plantOver = [&] {
    drive.WriteFile("PLANTED", "theirs");
    return rename(drive.HostPath("PLANTED").c_str(), scratch.c_str()) == 0;
  };

  CreateThroughDos("TEMPUNP.TMP", "ours");
  ClaimScratchFile(Lit("TEMPUNP.TMP"));
  ASSERT_TRUE(plantOver());
  EXPECT_EQ(ReadThroughDos("TEMPUNP.TMP"), "ours");
  ChangeFileName(Lit("TEMPUNP.TMP"), Lit("MANUAL.DOC"));
  ReleaseScratchFile(Lit("TEMPUNP.TMP"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("MANUAL.DOC"), "ours");
  EXPECT_EQ(drive.ReadFile("TEMPUNP.TMP"), "theirs");
  ASSERT_EQ(unlink(scratch.c_str()), 0);

  CreateThroughDos("TEMPUNP.TMP", "ours");
  ClaimScratchFile(Lit("TEMPUNP.TMP"));
  ASSERT_TRUE(plantOver());
  EraseFile(Lit("TEMPUNP.TMP"));
  ReleaseScratchFile(Lit("TEMPUNP.TMP"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("TEMPUNP.TMP"), "theirs");

  // The erase of a failing run, as from a signal handler, goes by the same rule.
  ASSERT_EQ(unlink(scratch.c_str()), 0);
  CreateThroughDos("TEMPUNP.TMP", "ours");
  ClaimScratchFile(Lit("TEMPUNP.TMP"));
  ASSERT_TRUE(plantOver());
  EraseScratchFiles();
  EXPECT_EQ(drive.ReadFile("TEMPUNP.TMP"), "theirs");
  ASSERT_EQ(unlink(scratch.c_str()), 0);
  CreateThroughDos("TEMPUNP.TMP", "ours");
  ClaimScratchFile(Lit("TEMPUNP.TMP"));
  EraseScratchFiles();
  EXPECT_FALSE(drive.Exists("TEMPUNP.TMP"));
}

// Any other file made here and then swapped by name is not read as if it were the one made.
TEST_F(DosIdentity, AMadeFileSwappedByNameIsNotReadAsOurs) {
  CreateThroughDos("MANUAL.DO_", "ours");
  drive.WriteFile("PLANTED", "theirs");
  ASSERT_EQ(rename(drive.HostPath("PLANTED").c_str(), drive.HostPath("MANUAL.DO_").c_str()), 0);
  EXPECT_EQ(ReadThroughDos("MANUAL.DO_"), "(not opened)");
  EXPECT_EQ(TakeIoError(), kFileNotFound);
  // Made again, it is read again.
  CreateThroughDos("MANUAL.DO_", "ours again");
  EXPECT_EQ(ReadThroughDos("MANUAL.DO_"), "ours again");
  EXPECT_EQ(TakeIoError(), kIoOk);
}

}  // namespace
