// Directories and paths on a temporary drive: expansion, the current directory, changing
// and making directories, and find-first.
#include <gtest/gtest.h>

#include <string>

#include "platform/charset/host_text.h"
#include "platform/directories.h"
#include "platform/io_check.h"
#include "platform/posix/dos_wildcard.h"
#include "platform/virtual/virtual_backend.h"
#include "tests/platform/dos_fixture.h"

namespace {

using DosPaths = UncheckedDosTest;

// Resolves DOS paths against a temporary drive, mostly through tables that pair a path with its
// expected result or error code. ChangeDirectory and MakeDirectory leave their outcome to be read
// by TakeIoError, which also clears it, while FindEntry returns its code directly. The current
// directory is shared state that relative paths start from, so a test sets it before it expands or
// looks up anything relative. The pattern test at the end needs no drive.
TEST_F(DosPaths, ExpandPathWithDosCurrent) {
  drive.MakeDirectory("dos");  // lower case on the host, upper case once expanded
  ChangeDirectory(Lit("C:\\DOS"));
  ASSERT_EQ(TakeIoError(), kIoOk);
  struct Case {
    const char* path;
    const char* expanded;
  } cases[] = {
      {"GAMES", "C:\\DOS\\GAMES"},
      {"", "C:\\DOS\\"},
      {"C:\\A\\..\\B\\.", "C:\\B"},
      {"C:\\..", "C:\\"},
      {"C:\\GAMES\\", "C:\\GAMES\\"},
      {"C:\\", "C:\\"},
      {"games\\new", "C:\\DOS\\GAMES\\NEW"},
      {"c:\\games\\new\\", "C:\\GAMES\\NEW\\"},
      {"..", "C:\\"},
      {".", "C:\\DOS"},
      {"..\\..\\..\\X", "C:\\X"},
      {".\\SUB\\.\\FILE.TXT", "C:\\DOS\\SUB\\FILE.TXT"},
      {"C:/GAMES/NEW", "C:\\GAMES\\NEW"},
      {"sub/deep", "C:\\DOS\\SUB\\DEEP"},
      {"\\TOP", "C:\\TOP"},
      {"C:", "C:\\DOS\\"},
      {"C:GAMES", "C:\\DOS\\GAMES"},
      {"d:stuff", "D:\\STUFF"},
      {"D:\\X\\..", "D:\\"},
  };
  // Only dos exists, so expansion does not need the named entries to be there. From C:\DOS,
  // "..\..\..\X" reaches the root at the first ".." and stays there for the other two, giving
  // C:\X. "C:" gives the current directory with a closing backslash, "." gives it without one.
  for (const Case& c : cases) EXPECT_EQ(HostString(ExpandPath(Lit(c.path))), c.expanded) << c.path;
}

TEST_F(DosPaths, ExpandPathKeeps255Characters) {
  drive.MakeDirectory("dos");
  ChangeDirectory(Lit("DOS"));
  std::string name(250, 'a');
  Text expanded = ExpandPath(Lit(name.c_str()));
  // "C:\DOS\" takes 7 characters, so the 250 letters would make 257; cut at 255, 248 of them are
  // left.
  EXPECT_EQ(HostString(expanded), "C:\\DOS\\" + std::string(248, 'A'));
}

// The host's current directory can be far longer than the 64 characters DOS keeps: joined
// with a long relative path it still resolves whole before the result is cut.
TEST_F(DosPaths, ExpandPathUnderALongHostCurrentDirectory) {
  const std::string outer(120, 'O'), inner(120, 'I');
  drive.MakeDirectory(outer + "/" + inner);
  ChangeDirectory(Lit(("C:\\" + outer + "\\" + inner).c_str()));
  // If the change failed, the path below would be expanded from the root and prove nothing about a
  // long current directory.
  ASSERT_EQ(TakeIoError(), kIoOk);
  const std::string path = std::string(120, 'X') + "\\..\\..\\NEW";
  // The current directory is 244 characters and the path 130, so joined with a backslash they make
  // 375. The first ".." drops the X folder and the second drops inner, which leaves 127.
  EXPECT_EQ(HostString(ExpandPath(Lit(path.c_str()))), "C:\\" + outer + "\\NEW");
}

TEST_F(DosPaths, CurrentDirectoryFromTheRoot) {
  EXPECT_EQ(HostString(CurrentDirectory()), "C:\\");
  drive.MakeDirectory("Games/sub");
  ChangeDirectory(Lit("GAMES\\SUB"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(HostString(CurrentDirectory()), "C:\\Games\\sub");  // names as the host has them
}

// The shipped installer's drive C: is the host's own root.
TEST_F(DosPaths, HostRootAsDrive) {
  drive.WriteFile("Sub/file.txt", "x");
  VirtualSetDriveRoot("");
  // Moving the drive's root does not move the current directory: the relative SUB is still found
  // in the temporary drive's folder, now with its whole host path.
  ChangeDirectory(Lit("SUB"));
  EXPECT_EQ(TakeIoError(), kIoOk);
  std::string below = drive.Root() + "/Sub";
  for (char& ch : below) ch = ch == '/' ? '\\' : ch;
  EXPECT_EQ(HostString(CurrentDirectory()), "C:" + below);

  std::string upper = "C:" + below + "\\FILE.TXT";
  // Upper-casing the whole path makes the folders above the file match without case too, not just
  // the file. The cast to uint8_t keeps bytes above 127 from reaching UpCase as negative values.
  for (char& ch : upper) ch = static_cast<char>(UpCase(static_cast<uint8_t>(ch)));
  EXPECT_EQ(FindEntry(Lit(upper.c_str())), kIoOk);
}

TEST_F(DosPaths, ChangeDirectory) {
  drive.MakeDirectory("SUB/DEEP");
  drive.WriteFile("FILE.TXT", "x");
  struct Case {
    const char* from;
    const char* path;
    uint16_t code;
    const char* after;
  } cases[] = {
      {"SUB", "", kIoOk, "C:\\SUB"},
      {"SUB", "C:", kIoOk, "C:\\SUB"},
      {"SUB", "c:", kIoOk, "C:\\SUB"},
      {"SUB", "D:", kInvalidDrive, "C:\\SUB"},
      {"SUB", "a:\\", kInvalidDrive, "C:\\SUB"},
      {"SUB", "C:\\MISSING", kPathNotFound, "C:\\SUB"},
      {"SUB", "C:\\FILE.TXT", kPathNotFound, "C:\\SUB"},
      {"SUB", "DEEP", kIoOk, "C:\\SUB\\DEEP"},
      {"SUB", "C:\\", kIoOk, "C:\\"},
      {"SUB", "..\\..\\..", kIoOk, "C:\\"},
      {"SUB\\DEEP", "C:..", kIoOk, "C:\\SUB"},
      {"", "c:/sub/deep/", kIoOk, "C:\\SUB\\DEEP"},
  };
  for (const Case& c : cases) {
    // The case before may have moved the current directory, so each one starts again from the
    // root.
    ChangeDirectory(Lit("C:\\"));
    ChangeDirectory(Lit(c.from));
    // Takes the code of the setup, so that the next one read belongs to c.path alone.
    ASSERT_EQ(TakeIoError(), kIoOk) << c.from;
    ChangeDirectory(Lit(c.path));
    EXPECT_EQ(TakeIoError(), c.code) << c.path;
    // A refused change must leave the current directory where it was. "C:.." has no backslash
    // after the drive, so from C:\SUB\DEEP it climbs one level to C:\SUB.
    EXPECT_EQ(HostString(CurrentDirectory()), c.after) << c.path;
  }
}

TEST_F(DosPaths, MakeDirectory) {
  drive.WriteFile("FILE.TXT", "x");
  drive.MakeDirectory("old");
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"C:\\GAMES", kIoOk},         {"C:\\GAMES\\New", kIoOk},   {"games", kAccessDenied},
      {"OLD", kAccessDenied},       {"FILE.TXT", kAccessDenied}, {"C:\\NOPE\\NEW", kPathNotFound},
      {"D:\\GAMES", kPathNotFound}, {"C:\\", kAccessDenied},
  };
  // The order of the rows matters: C:\GAMES has to be made before New can go under it and before
  // "games" is refused as already there.
  for (const Case& c : cases) {
    MakeDirectory(Lit(c.path));
    EXPECT_EQ(TakeIoError(), c.code) << c.path;
  }
  EXPECT_TRUE(drive.Exists("GAMES/New"));  // created as given, under the directory found
}

// Drive C: is the host's root, so directory paths carry whole host paths; cutting them at
// DOS's 127 characters would make or enter another directory than the one named.
TEST_F(DosPaths, DirectoryPathsLongerThan127CharactersAreKeptWhole) {
  const std::string name(130, 'D');
  MakeDirectory(Lit(("C:\\" + name).c_str()));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_TRUE(drive.Exists(name));
  // "C:\" and 124 letters make 127 characters, the name a cut path would have made.
  EXPECT_FALSE(drive.Exists(std::string(124, 'D')));

  // 133 characters, a backslash and 40 more: 174 in all, with the last folder wholly beyond the
  // 127th.
  const std::string deep = "C:\\" + name + "\\" + std::string(40, 'E');
  MakeDirectory(Lit(deep.c_str()));
  EXPECT_EQ(TakeIoError(), kIoOk);
  EXPECT_EQ(FindEntry(Lit(deep.c_str())), 0);
  ChangeDirectory(Lit(deep.c_str()));
  EXPECT_EQ(TakeIoError(), kIoOk);
  Text current = CurrentDirectory();
  EXPECT_EQ(HostString(current), deep);
}

TEST_F(DosPaths, FindEntryCodes) {
  drive.MakeDirectory("games/sub");
  drive.WriteFile("games/readme.txt", "x");
  drive.WriteFile("games/NOTES", "x");
  drive.WriteFile("games/.hidden", "x");
  // The dot file is alone in its folder, so *.* finds something there only if dot names are not
  // passed over.
  drive.WriteFile("only/.secret.txt", "x");
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"C:\\GAMES\\README.TXT", kIoOk},
      {"GAMES\\readme.txt", kIoOk},
      {"C:\\GAMES", kIoOk},
      {"C:\\GAMES\\SUB", kIoOk},
      {"C:\\GAMES\\MISSING.TXT", kFileNotFound},
      {"C:\\GAMES\\.HIDDEN", kFileNotFound},
      {"C:\\NOPE\\README.TXT", kPathNotFound},
      {"C:\\GAMES\\README.TXT\\X", kPathNotFound},
      {"D:\\GAMES", kPathNotFound},
      {"C:", kNoMoreFiles},
      {"C:\\", kNoMoreFiles},
      {"C:\\GAMES\\*.TXT", kIoOk},
      {"C:\\GAMES\\R?ADME.*", kIoOk},
      {"C:\\GAMES\\*.ZIP", kNoMoreFiles},
      {"C:\\GAMES\\*", kIoOk},  // NOTES and SUB have no extension
      {"C:\\ONLY\\*.*", kNoMoreFiles},
      {"C:\\NOPE\\*.*", kPathNotFound},
  };
  // A plain name that is missing gives kFileNotFound, but a pattern without a match gives
  // kNoMoreFiles, as the bare root does. A missing folder on the way, or a file used as one, gives
  // kPathNotFound for both kinds.
  for (const Case& c : cases) EXPECT_EQ(FindEntry(Lit(c.path)), c.code) << c.path;
  EXPECT_EQ(TakeIoError(), kIoOk);  // unchecked: nothing is kept either
}

TEST(DosPattern, MatchesFieldByField) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.TXT", true},
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"?.TXT", "AB.TXT", false},
      {"*.T*", "x.txt", true},
      {"DATA.BI?", "DATA.BI_", true},
      {"DATA.BI?", "DATA.BIN2", false},
      {"A*B.TXT", "AXYZ.TXT", true},
      {"README", "README.TXT", false},
      {"*.", "README", true},
  };
  // Name and extension are matched apart, without case. A "?" may stand for no character at the
  // end of a field, so "A?.TXT" takes A.TXT; a "*" takes the rest of its field whatever follows
  // it, so "A*B.TXT" takes AXYZ.TXT.
  for (const Case& c : cases)
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace
