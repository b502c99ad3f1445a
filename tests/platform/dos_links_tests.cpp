// Symbolic links and other entries that are no plain file, met where the installer writes:
// creating replaces them, reading refuses a link, and a directory entry never enters one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "tests/platform/dos_fixture.h"
#include "tests/support/private_mounts.h"

namespace {

using DosLinks = UncheckedDosTest;

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

void WriteThroughDos(const char* name, const std::string& bytes) {
  ByteStream stream{};
  CreateByteStream(stream, Lit(name));
  for (char c : bytes) WriteByte(stream, static_cast<uint8_t>(c));
  CloseByteStream(stream);
}

// Each kind of entry that a create must not write through, planted under the name created.
TEST_F(DosLinks, CreatingReplacesWhatIsNoPlainFileAndLeavesItsTargetAlone) {
  struct Case {
    const char* what;
    bool (*plant)(const std::string& name, const std::string& victim);
  };
  const Case cases[] = {
      {"a link to a file",
       [](const std::string& name, const std::string& victim) {
         return symlink(victim.c_str(), name.c_str()) == 0;
       }},
      {"a link to nothing yet",
       [](const std::string& name, const std::string& victim) {
         return unlink(victim.c_str()) == 0 && symlink(victim.c_str(), name.c_str()) == 0;
       }},
      {"a second hard link",
       [](const std::string& name, const std::string& victim) {
         return link(victim.c_str(), name.c_str()) == 0;
       }},
      {"a named pipe nobody reads",
       [](const std::string& name, const std::string&) { return mkfifo(name.c_str(), 0644) == 0; }},
      {"a link to /dev/full",
       [](const std::string& name, const std::string&) {
         return symlink("/dev/full", name.c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.WriteFile("VICTIM.TXT", "precious");
    ASSERT_TRUE(c.plant(drive.HostPath("OUT.DAT"), drive.HostPath("VICTIM.TXT")));

    WriteThroughDos("OUT.DAT", "new bytes");
    EXPECT_EQ(TakeIoError(), kIoOk);
    EXPECT_TRUE(IsRegularFile(drive.HostPath("OUT.DAT")));
    EXPECT_EQ(drive.ReadFile("OUT.DAT"), "new bytes");
    if (drive.Exists("VICTIM.TXT")) {
      EXPECT_EQ(drive.ReadFile("VICTIM.TXT"), "precious");
    }
    unlink(drive.HostPath("OUT.DAT").c_str());
    unlink(drive.HostPath("VICTIM.TXT").c_str());
  }
}

TEST_F(DosLinks, CreatingKeepsAPlainFilesRefusals) {
  drive.MakeDirectory("DIR.DAT");
  RecordFile file;
  CreateRecordFile(file, Lit("DIR.DAT"), 1);
  EXPECT_EQ(TakeIoError(), kAccessDenied);

  drive.WriteFile("RO.DAT", "kept");
  chmod(drive.HostPath("RO.DAT").c_str(), 0444);
  if (access(drive.HostPath("RO.DAT").c_str(), W_OK) != 0) {  // root may write anyway
    CreateRecordFile(file, Lit("RO.DAT"), 1);
    EXPECT_EQ(TakeIoError(), kAccessDenied);
    EXPECT_EQ(drive.ReadFile("RO.DAT"), "kept");
  }
}

TEST_F(DosLinks, ReadingRefusesALinkButNotAPlainFile) {
  drive.WriteFile("REAL.DAT", "secret");
  ASSERT_EQ(symlink(drive.HostPath("REAL.DAT").c_str(), drive.HostPath("LINK.DAT").c_str()), 0);
  RecordFile file;
  OpenRecordFile(file, Lit("LINK.DAT"), 1);
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  ByteStream stream{};
  OpenByteStream(stream, Lit("LINK.DAT"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  OpenRecordFile(file, Lit("REAL.DAT"), 1);
  EXPECT_EQ(TakeIoError(), kIoOk);
  CloseRecordFile(file);
}

TEST_F(DosLinks, EnteringASubdirectoryReplacesALinkByAnEmptyDirectory) {
  drive.MakeDirectory("ELSEWHERE");
  drive.WriteFile("ELSEWHERE/KEEP.TXT", "kept");
  ASSERT_EQ(symlink(drive.HostPath("ELSEWHERE").c_str(), drive.HostPath("SUB").c_str()), 0);

  EnterSubdirectory(Lit("SUB"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  WriteThroughDos("A.TXT", "a");

  struct stat info;
  ASSERT_EQ(lstat(drive.HostPath("SUB").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(drive.ReadFile("SUB/A.TXT"), "a");
  EXPECT_FALSE(drive.Exists("ELSEWHERE/A.TXT"));
  EXPECT_EQ(drive.ReadFile("ELSEWHERE/KEEP.TXT"), "kept");
}

TEST_F(DosLinks, EnteringASubdirectoryThatIsAFileOrMissingFails) {
  drive.WriteFile("PLAIN", "not a directory");
  EnterSubdirectory(Lit("PLAIN"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  EnterSubdirectory(Lit("MISSING"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  EXPECT_EQ(drive.ReadFile("PLAIN"), "not a directory");
}

// Once the installer is in a directory, the path that led there may come to lead elsewhere
// (in a shared folder, someone swaps a link in for a folder above it, or mounts over it): a
// plain name is still found from the directory the process is in, never by that path.
TEST_F(DosLinks, APlainNameStaysInTheCurrentDirectoryWhereverItsPathNowLeads) {
  drive.MakeDirectory("SUB");
  drive.WriteFile("SUB/OLD.TXT", "old");
  EnterSubdirectory(Lit("SUB"));
  ASSERT_EQ(TakeIoError(), kIoOk);
  {
    PrivateMounts mounts;  // over the current directory: its path now leads into the mount
    if (!mounts.SmallFileSystem(drive.HostPath("SUB"), 64 * 1024))
      GTEST_SKIP() << "no small file system can be mounted here";
    WriteThroughDos("A.TXT", "a");
    WriteThroughDos("B.TXT", "b");
    ChangeFileName(Lit("B.TXT"), Lit("C.TXT"));
    EraseFile(Lit("OLD.TXT"));
    MakeDirectory(Lit("NEW"));
    EXPECT_EQ(TakeIoError(), kIoOk);
    EXPECT_TRUE(std::filesystem::is_empty(drive.HostPath("SUB")));  // nothing reached the mount
  }
  EXPECT_EQ(drive.ReadFile("SUB/A.TXT"), "a");
  EXPECT_EQ(drive.ReadFile("SUB/C.TXT"), "b");
  EXPECT_FALSE(drive.Exists("SUB/B.TXT"));
  EXPECT_FALSE(drive.Exists("SUB/OLD.TXT"));
  EXPECT_TRUE(drive.Exists("SUB/NEW"));
}

// The installer goes back to its destination by path for each directory entry; a link
// planted there in the meantime, the directory itself renamed away, leads nowhere.
TEST_F(DosLinks, ADirectoryNamedAgainIsTheOneItsPathFirstLedTo) {
  drive.MakeDirectory("DEST/SUB");
  drive.MakeDirectory("ELSEWHERE");
  const TextView dest = Lit("C:\\DEST");
  ChangeDirectory(dest);
  EnterSubdirectory(Lit("SUB"));
  ASSERT_EQ(TakeIoError(), kIoOk);
  ASSERT_EQ(rename(drive.HostPath("DEST").c_str(), drive.HostPath("MOVED").c_str()), 0);
  ASSERT_EQ(symlink(drive.HostPath("ELSEWHERE").c_str(), drive.HostPath("DEST").c_str()), 0);

  ChangeDirectory(dest);
  WriteThroughDos("A.TXT", "a");
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("MOVED/A.TXT"), "a");
  EXPECT_FALSE(drive.Exists("ELSEWHERE/A.TXT"));

  // Once that directory is gone, the path is resolved afresh.
  EnterSubdirectory(Lit("SUB"));
  std::filesystem::remove_all(drive.HostPath("MOVED"));
  ASSERT_EQ(unlink(drive.HostPath("DEST").c_str()), 0);
  drive.MakeDirectory("DEST");
  ChangeDirectory(dest);
  WriteThroughDos("B.TXT", "b");
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(drive.ReadFile("DEST/B.TXT"), "b");
}

}  // namespace
