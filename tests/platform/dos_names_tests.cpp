// Names matched without case once a directory has been searched: changes made since, by
// this program, by the host or by a forked copy, are all seen by the next lookup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/charset/host_text.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "tests/platform/dos_fixture.h"

namespace {

using DosNames = UncheckedDosTest;

// Each lookup of a name missing in its exact case searches the directory: the first one
// here makes the program know the directory's names before the host changes them.
TEST_F(DosNames, HostChangesAfterASearchAreSeen) {
  drive.MakeDirectory("dir");
  drive.WriteFile("dir/old.txt", "old");
  EXPECT_EQ(FindEntry(Lit("DIR\\NEW.TXT")), kFileNotFound);

  drive.WriteFile("dir/new.txt", "new");
  ASSERT_EQ(
      std::rename(drive.HostPath("dir/old.txt").c_str(), drive.HostPath("dir/moved.txt").c_str()),
      0);
  EXPECT_EQ(FindEntry(Lit("DIR\\NEW.TXT")), kIoOk);
  EXPECT_EQ(FindEntry(Lit("DIR\\OLD.TXT")), kFileNotFound);
  EXPECT_EQ(ReadThroughDos("DIR\\MOVED.TXT"), "old");

  // A new name that exists in another case opens that entry; no second one is made.
  CreateThroughDos("DIR\\NEW.TXT", "replaced");
  EXPECT_EQ(drive.ReadFile("dir/new.txt"), "replaced");
  EXPECT_FALSE(drive.Exists("dir/NEW.TXT"));
  EXPECT_EQ(TakeIoError(), kIoOk);
}

TEST_F(DosNames, TheProgramsOwnChangesAreSeen) {
  drive.MakeDirectory("dir");
  EXPECT_EQ(FindEntry(Lit("DIR\\A.TXT")), kFileNotFound);
  CreateThroughDos("dir\\a.txt", "a");
  MakeDirectory(Lit("dir\\sub"));
  ChangeFileName(Lit("DIR\\A.TXT"), Lit("dir\\b.txt"));
  EXPECT_EQ(TakeIoError(), kIoOk);

  EXPECT_EQ(FindEntry(Lit("DIR\\A.TXT")), kFileNotFound);
  EXPECT_EQ(ReadThroughDos("DIR\\B.TXT"), "a");
  EXPECT_EQ(FindEntry(Lit("DIR\\SUB")), kIoOk);
  ChangeFileName(Lit("DIR\\TEMP.TMP"), Lit("DIR\\B.TXT"));
  EXPECT_EQ(TakeIoError(), kFileNotFound);
  CreateThroughDos("DIR\\TEMP.TMP", "t");
  ChangeFileName(Lit("DIR\\TEMP.TMP"), Lit("DIR\\B.TXT"));  // b.txt is there in another case
  EXPECT_EQ(TakeIoError(), kAccessDenied);
  EraseFile(Lit("DIR\\B.TXT"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(FindEntry(Lit("DIR\\B.TXT")), kFileNotFound);
  ChangeFileName(Lit("DIR\\TEMP.TMP"), Lit("DIR\\B.TXT"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_TRUE(drive.Exists("dir/B.TXT"));
}

// Several host names of one DOS name (case twins): the exact spelling is taken; without one
// the name is refused as a path that is not there, whichever twin came first, and the twin
// left alone once the other goes is found again. A folder on the way is no different.
TEST_F(DosNames, CaseTwinsTakeTheExactSpellingOrAreRefused) {
  drive.WriteFile("data.txt", "lower");
  drive.WriteFile("Data.txt", "mixed");
  EXPECT_EQ(ReadThroughDos("DATA.TXT"), "(not opened)");
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  EXPECT_EQ(FindEntry(Lit("DATA.TXT")), kPathNotFound);
  EXPECT_EQ(ReadThroughDos("Data.txt"), "mixed");
  drive.WriteFile("DATA.TXT", "upper");
  EXPECT_EQ(ReadThroughDos("DATA.TXT"), "upper");
  EXPECT_EQ(ReadThroughDos("data.TXT"), "(not opened)");
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  ASSERT_EQ(unlink(drive.HostPath("DATA.TXT").c_str()), 0);
  EraseFile(Lit("Data.txt"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(ReadThroughDos("DATA.TXT"), "lower");
  EXPECT_EQ(TakeIoError(), kIoOk);

  drive.WriteFile("game/in.txt", "lower folder");
  drive.WriteFile("Game/in.txt", "other folder");
  EXPECT_EQ(FindEntry(Lit("GAME\\IN.TXT")), kPathNotFound);
  EXPECT_EQ(FindEntry(Lit("GAME")), kPathNotFound);
  MakeDirectory(Lit("GAME"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  ChangeDirectory(Lit("GAME"));
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  RecordFile created{-1, 1};
  CreateRecordFile(created, Lit("GAME\\NEW.TXT"), 1);
  EXPECT_EQ(TakeIoError(), kPathNotFound);
  EXPECT_EQ(created.handle, -1);
  EXPECT_EQ(ReadThroughDos("game\\in.txt"), "lower folder");
  EXPECT_FALSE(drive.Exists("GAME"));

  // A path typed and then expanded (upper-cased) takes the twin spelled as it was typed.
  for (const auto& [typed, bytes] : {std::pair{"c:\\game\\in.txt", "lower folder"},
                                     std::pair{"c:\\Game\\IN.TXT", "other folder"}}) {
    const std::string expanded = HostString(ExpandPath(Lit(typed)));
    EXPECT_EQ(expanded, "C:\\GAME\\IN.TXT");
    EXPECT_EQ(ReadThroughDos(expanded.c_str()), bytes) << typed;
  }
  EXPECT_EQ(TakeIoError(), kIoOk);
}

// A forked copy searches the same directories; what it changes, and what it looks up, must
// leave the parent's knowledge of the names intact.
TEST_F(DosNames, AForkedCopyLeavesTheParentCurrent) {
  drive.MakeDirectory("dir");
  EXPECT_EQ(FindEntry(Lit("DIR\\CHILD.TXT")), kFileNotFound);
  ChildResult result = RunInChild([&] {
    drive.WriteFile("dir/child.txt", "from the child");
    std::printf("%u", FindEntry(Lit("DIR\\CHILD.TXT")));
  });
  EXPECT_EQ(result.standardOutput, "0");
  EXPECT_EQ(FindEntry(Lit("DIR\\CHILD.TXT")), kIoOk);
  EXPECT_EQ(ReadThroughDos("DIR\\CHILD.TXT"), "from the child");
}

}  // namespace
