// The unpacking engine on drive C: in a temporary host directory: event order, where
// entries land, the display lines, encoded entries and the run-time error ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "package/relative_directory.h"
#include "package/unpack.h"
#include "platform/charset/host_text.h"
#include "platform/directories.h"
#include "platform/testing/test_machine.h"
#include "release/release_block.h"
#include "tests/support/private_mounts.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

// A release of the test's own: the table goes into a block in static storage (it is too big
// for the stack) and the package bytes into TEMPINST.TRV in the start directory.
ReleaseBlock testBlock;

// The entries go to the shared testBlock while the bytes gather in package_, so only one
// TestRelease can be in use at a time: constructing another wipes the first one's table.
class TestRelease {
 public:
  TestRelease() {
    std::memset(&testBlock, 0, sizeof testBlock);
    testBlock.tableCapacity = kTableCapacity;
  }
  // Add must run before the bytes are appended, since it takes the current package length as the
  // entry's offset. After "alpha", B.TXT gets offset 5 and size 4.
  void File(const std::string& name, const std::string& bytes) {
    Add(name, static_cast<int32_t>(bytes.size()), kFileEntry);
    package_ += bytes;
  }
  void Directory(const std::string& name) { Add(name, 0, kDirectoryEntry); }
  // Adds a table row with no bytes behind it, so that table and package can disagree; the test
  // then writes TEMPINST.TRV itself.
  void Entry(const std::string& name, int32_t size, uint8_t kind) { Add(name, size, kind); }
  const std::string& Package() const { return package_; }
  // The package lands in packagePath; Unpack runs on testBlock.
  void Install(const TempDrive& drive, const std::string& packagePath) const {
    drive.WriteFile(packagePath, package_);
  }

 private:
  void Add(const std::string& name, int32_t size, uint8_t kind) {
    // The first entry takes row 0, although the observer's events number entries from 1. A test
    // must stay within kTableCapacity entries.
    FileEntry& e = testBlock.table[testBlock.entryCount++];
    Assign(e.name, Lit(name.c_str()));
    e.packageOffset = static_cast<int32_t>(package_.size());
    e.size = size;
    e.kind = kind;
  }
  std::string package_;
};

// Records every event, and at Finished what the file system and the directory look like.
struct RecordingObserver : UnpackObserver {
  // Must be set before Finished runs, which looks through it for the package; the fixture's SetUp
  // does so.
  const TempDrive* drive = nullptr;
  std::vector<std::string> events;
  bool packageGoneAtFinish = false;
  std::string directoryAtFinish;

  void Started() override { events.push_back("Started"); }
  void EntryStarting(int32_t i, TextView line) override {
    events.push_back("EntryStarting " + std::to_string(i) + " " + HostString(line));
  }
  void EntryDone(int32_t i) override { events.push_back("EntryDone " + std::to_string(i)); }
  void AllDone() override { events.push_back("AllDone"); }
  void Finished() override {
    events.push_back("Finished");
    // Looked up during the event, because a check after Unpack returns could not tell whether the
    // package was deleted before or after Finished.
    packageGoneAtFinish = !drive->Exists("START/TEMPINST.TRV");
    directoryAtFinish = HostString(CurrentDirectory());
  }
};

// The same seed gives the same bytes, so a test can make the expected contents again instead of
// keeping them. Bits 16 to 23 are taken because the lowest bits of such a generator repeat after
// very few steps.
std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

// Each byte as the word of the same value, which decodes to it; low byte first.
std::string Encoded(const std::string& plain) {
  // "decoded!" has 8 characters and becomes 16 bytes, the size the table then records for the
  // entry.
  std::string words;
  for (unsigned char c : plain) {
    words += static_cast<char>(c);
    words += '\0';
  }
  return words;
}

class UnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    drive.MakeDirectory("START");
    drive.MakeDirectory("DEST");
    // Unpack is given no path for the package: it opens TEMPINST.TRV in the current directory,
    // which has to be START and not the destination.
    ASSERT_EQ(chdir(drive.HostPath("START").c_str()), 0);
    observer.drive = &drive;
  }
  static constexpr size_t kSmallDiskBytes = 64 * 1024;

  // Unpacks into C:\DEST from C:\START.
  void UnpackHere(const char* destination = "C:\\DEST") {
    // Runs in the test's own process, so the observer's events can be read afterwards. A run-time
    // error would end the whole test program; runs that expect one use UnpackInChild.
    release.Install(drive, "START/TEMPINST.TRV");
    Unpack(testBlock, Lit(destination), observer);
  }

  // The same in a child process, for runs that end through the run-time error report.
  ChildResult UnpackInChild(const char* destination = "C:\\DEST") {
    release.Install(drive, "START/TEMPINST.TRV");
    // The child records events in its own memory, so tests that use this judge by the exit code,
    // the output and the files on the drive.
    return RunInChild([&] { Unpack(testBlock, Lit(destination), observer); });
  }

  TempDrive drive;
  TestRelease release;
  RecordingObserver observer;
  PrivateMounts mounts;  // after the drive: unmounted before it goes
};

TEST_F(UnpackTest, EventsComeInTableOrderWithTheirLines) {
  release.Directory("SUB");
  release.File("A.TXT", "alpha");
  release.Directory("TWO");
  release.File("B.TXT", "beta");
  UnpackHere();

  // Each entry gives two events, and Started, AllDone and Finished add three: 4 entries make 11.
  // The file lines show that a directory entry sets the prefix for what follows, and that TWO
  // replaces SUB.
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{
                "Started", "EntryStarting 1 SUB\\", "EntryDone 1", "EntryStarting 2 SUB\\A.TXT",
                "EntryDone 2", "EntryStarting 3 TWO\\", "EntryDone 3", "EntryStarting 4 TWO\\B.TXT",
                "EntryDone 4", "AllDone", "Finished"}));
  EXPECT_TRUE(observer.packageGoneAtFinish);
  // The start directory must be current again by the time Finished is called, not merely once
  // Unpack has returned.
  EXPECT_EQ(observer.directoryAtFinish, "C:\\START");
  EXPECT_EQ(HostString(CurrentDirectory()), "C:\\START");
}

TEST_F(UnpackTest, DirectoryEntriesAreMadeDirectlyUnderTheDestination) {
  release.Directory("SUB");
  release.File("A.TXT", "alpha");
  release.Directory("TWO");
  release.File("B.TXT", "beta");
  UnpackHere();

  EXPECT_EQ(drive.ReadFile("DEST/SUB/A.TXT"), "alpha");
  EXPECT_EQ(drive.ReadFile("DEST/TWO/B.TXT"), "beta");
  EXPECT_FALSE(drive.Exists("DEST/SUB/TWO"));
  EXPECT_FALSE(drive.Exists("DEST/A.TXT"));
}

// Waiting for the user is the sequence's job: a key typed ahead is still there afterwards.
TEST_F(UnpackTest, ReturnsAfterFinishedWithoutReadingAKey) {
  release.File("A.TXT", "alpha");
  TestPushKey('x');
  UnpackHere();

  EXPECT_EQ(observer.events.back(), "Finished");
  EXPECT_TRUE(KeyReady());
}

TEST_F(UnpackTest, ThisBuildsTableLandsByteIdenticalWithPlainNames) {
  const std::vector<TestEntry> table = ThisBuildsTable();
  uint32_t seed = 1;
  // Each entry gets a seed of its own, so bytes taken from a neighbour or from a wrong position
  // would show. The loop after the run starts again at seed 1 to make the same contents.
  for (const TestEntry& entry : table) release.File(entry.name, Bytes(entry.size, seed++));
  ASSERT_EQ(release.Package().size(), 45283u);
  UnpackHere();

  seed = 1;
  for (size_t i = 0; i < table.size(); ++i) {
    const TestEntry& entry = table[i];
    EXPECT_EQ(drive.ReadFile("DEST/" + entry.name), Bytes(entry.size, seed++)) << entry.name;
    // Event 0 is Started and each entry takes two events, so entry i starts at 1 + 2 * i: the
    // first at 1, the second at 3.
    EXPECT_EQ(observer.events[1 + 2 * i],
              "EntryStarting " + std::to_string(i + 1) + " " + entry.name);
  }
  EXPECT_FALSE(drive.Exists("START/TEMPINST.TRV"));
}

TEST_F(UnpackTest, ExistingDirectoryIsEnteredAndExistingFileOverwritten) {
  drive.MakeDirectory("DEST/SUB");
  // At 24 bytes the old text is longer than the new 3, so a file overwritten without being cut
  // would still show its old tail.
  drive.WriteFile("DEST/SUB/A.TXT", "an older and longer text");
  release.Directory("SUB");
  release.File("A.TXT", "new");
  UnpackHere();

  EXPECT_EQ(drive.ReadFile("DEST/SUB/A.TXT"), "new");
}

TEST_F(UnpackTest, SizeZeroEntryIsEmptyAndTakesNoBytes) {
  release.File("EMPTY.TXT", "");
  // Follows the empty entry to show that this one moved nothing: "beta" must still be read from
  // its first byte.
  release.File("B.TXT", "beta");
  UnpackHere();

  EXPECT_TRUE(drive.Exists("DEST/EMPTY.TXT"));
  EXPECT_EQ(drive.ReadFile("DEST/EMPTY.TXT"), "");
  EXPECT_EQ(drive.ReadFile("DEST/B.TXT"), "beta");
}

TEST_F(UnpackTest, ShortPackageIsPaddedWithByte26) {
  release.File("A.TXT", "alpha");
  release.File("B.TXT", "beta");
  release.Entry("C.TXT", 3, kFileEntry);  // no bytes behind it
  release.Install(drive, "START/TEMPINST.TRV");
  drive.WriteFile("START/TEMPINST.TRV", "alphab");  // cut within B.TXT
  Unpack(testBlock, Lit("C:\\DEST"), observer);

  EXPECT_EQ(drive.ReadFile("DEST/A.TXT"), "alpha");
  // B.TXT starts at offset 5 of the 6 bytes present, so it gets the "b" and three fill bytes.
  // C.TXT lies wholly past the end and is all fill, yet both keep their table sizes.
  EXPECT_EQ(drive.ReadFile("DEST/B.TXT"), "b\x1a\x1a\x1a");
  EXPECT_EQ(drive.ReadFile("DEST/C.TXT"), "\x1a\x1a\x1a");
}

TEST_F(UnpackTest, EntryOfAnotherKindIsAFileWithAnEmptyLine) {
  // Entry adds no bytes, so B.TXT is also recorded at offset 0, though its text starts at byte 2
  // of the file written below. Reading "beta" there shows that the engine goes on from where the
  // last entry ended and does not seek to packageOffset.
  release.Entry("ODD.BIN", 2, 7);
  release.File("B.TXT", "beta");
  release.Install(drive, "START/TEMPINST.TRV");
  drive.WriteFile("START/TEMPINST.TRV", "xybeta");
  Unpack(testBlock, Lit("C:\\DEST"), observer);

  EXPECT_EQ(observer.events[1], "EntryStarting 1 ");
  EXPECT_EQ(drive.ReadFile("DEST/ODD.BIN"), "xy");
  EXPECT_EQ(drive.ReadFile("DEST/B.TXT"), "beta");
}

TEST_F(UnpackTest, DisplayLinesAreCutTo78) {
  const std::string longName(78, 'D');
  release.Directory(longName);
  release.File("A.TXT", "alpha");
  UnpackHere();

  EXPECT_EQ(observer.events[1], "EntryStarting 1 " + longName);  // the "\" is cut
  EXPECT_EQ(observer.events[3], "EntryStarting 2 " + longName);  // R alone fills the line
  // Only the display is cut: the directory itself has the full name and the file lands in it.
  EXPECT_EQ(drive.ReadFile("DEST/" + longName + "/A.TXT"), "alpha");
}

TEST_F(UnpackTest, EncodedEntryIsDecodedUnderItsCName) {
  // The trailing underscore marks the entry as encoded, and the installed name has a C in its
  // place. B.TXT after it shows that reading advances by the 16 stored bytes, not by the 8 decoded
  // ones.
  release.File("DATA.BI_", Encoded("decoded!"));
  release.File("B.TXT", "beta");
  UnpackHere();

  EXPECT_EQ(observer.events[1], "EntryStarting 1 DATA.BI_");
  EXPECT_EQ(drive.ReadFile("DEST/DATA.BIC"), "decoded!");
  EXPECT_FALSE(drive.Exists("DEST/DATA.BI_"));
  EXPECT_FALSE(drive.Exists("DEST/TEMPUNP.TMP"));
  EXPECT_EQ(drive.ReadFile("DEST/B.TXT"), "beta");
}

TEST_F(UnpackTest, SamePackageTwiceIntoOneDirectorySucceeds) {
  release.Directory("SUB");
  release.File("DATA.BI_", Encoded("decoded!"));
  release.File("A.TXT", "alpha");
  for (int run = 1; run <= 2; ++run) {
    // A finished run deletes the package, so UnpackInChild writes it anew each time. The second
    // run meets the SUB and DATA.BIC that the first left behind.
    ChildResult result = UnpackInChild();
    ASSERT_EQ(result.exitCode, 0) << "run " << run << ": " << result.standardOutput;
    EXPECT_EQ(drive.ReadFile("DEST/SUB/DATA.BIC"), "decoded!");
    EXPECT_FALSE(drive.Exists("DEST/SUB/DATA.BI_"));
    EXPECT_EQ(drive.ReadFile("DEST/SUB/A.TXT"), "alpha");
    EXPECT_FALSE(drive.Exists("START/TEMPINST.TRV"));
  }
}

// A run-time error report: its code, and the place named as this engine's source.
void ExpectRunError(const ChildResult& result, int code) {
  EXPECT_EQ(result.exitCode, code) << result.standardOutput;
  char prefix[32];
  // The code is padded to three digits, so 2 reads "002". Only the text up to "at " is compared;
  // the source place after it is left open.
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  // With a start position of 0, rfind can match only at the very beginning, so output before the
  // report fails the check.
  EXPECT_EQ(result.standardOutput.rfind(prefix, 0), 0u) << result.standardOutput;
}

TEST_F(UnpackTest, DirectoryEntryNamingAFileEndsWithARunTimeError) {
  drive.WriteFile("DEST/SUB", "a file, not a directory");
  release.File("A.TXT", "alpha");
  release.Directory("SUB");
  release.File("B.TXT", "beta");
  ChildResult result = UnpackInChild();

  ExpectRunError(result, kPathNotFound);
  EXPECT_EQ(drive.ReadFile("DEST/A.TXT"), "alpha");  // nothing is undone
  EXPECT_EQ(drive.ReadFile("DEST/SUB"), "a file, not a directory");
  EXPECT_FALSE(drive.Exists("DEST/B.TXT"));
  // The package is deleted only after a complete run, so a run that stops at an entry leaves it in
  // place.
  EXPECT_TRUE(drive.Exists("START/TEMPINST.TRV"));
}

// Prints Started on the standard output, so that a child's report shows what came first.
struct StartPrinter : RecordingObserver {
  void Started() override {
    std::fputs("Started\n", stdout);
    // Flushed at once, so the line is out ahead of the error report and does not depend on how the
    // program ends.
    std::fflush(stdout);
  }
};

TEST_F(UnpackTest, StartedComesBeforeThePackageIsOpened) {
  release.File("A.TXT", "alpha");  // but no TEMPINST.TRV
  // Its drive pointer stays null, which is fine only because the run ends before Finished would
  // use it.
  StartPrinter printer;
  ChildResult result = RunInChild([&] { Unpack(testBlock, Lit("C:\\DEST"), printer); });

  EXPECT_EQ(result.exitCode, kFileNotFound);
  EXPECT_EQ(result.standardOutput.rfind("Started\nRuntime error 002 at ", 0), 0u)
      << result.standardOutput;
}

TEST_F(UnpackTest, MissingDestinationEndsWithARunTimeError) {
  release.File("A.TXT", "alpha");
  ChildResult result = UnpackInChild("C:\\NOWHERE");

  ExpectRunError(result, kPathNotFound);
  EXPECT_TRUE(drive.Exists("START/TEMPINST.TRV"));
}

TEST_F(UnpackTest, FullDiskEndsWith101AndKeepsWhatWasWritten) {
  // The small disk covers DEST alone, so the package, larger than that disk, can still be written
  // to START.
  if (!mounts.SmallFileSystem(drive.HostPath("DEST"), kSmallDiskBytes))
    GTEST_SKIP() << "no small file system can be mounted here";
  release.File("A.TXT", "alpha");
  // 256 KiB is four times the disk's size, so this entry must fail, while the 5 bytes of A.TXT
  // before it fit.
  release.File("BIG.BIN", Bytes(256 * 1024, 7));
  release.File("C.TXT", "gamma");
  ChildResult result = UnpackInChild();

  ExpectRunError(result, kShortWrite);
  EXPECT_EQ(drive.ReadFile("DEST/A.TXT"), "alpha");
  // The file was created before the disk filled, and its partial contents are not removed.
  EXPECT_TRUE(drive.Exists("DEST/BIG.BIN"));
  EXPECT_FALSE(drive.Exists("DEST/C.TXT"));
  EXPECT_TRUE(drive.Exists("START/TEMPINST.TRV"));
}

TEST_F(UnpackTest, ReadOnlyDestinationEndsWithTheCreationError) {
  // A read-only mount refuses even root, which permission bits would not. START stays writable, so
  // the error comes from creating A.TXT and not from preparing the package.
  if (!mounts.ReadOnly(drive.HostPath("DEST")))
    GTEST_SKIP() << "no read-only mount can be made here";
  release.File("A.TXT", "alpha");
  ChildResult result = UnpackInChild();

  ExpectRunError(result, kWriteProtected);
  EXPECT_FALSE(drive.Exists("DEST/A.TXT"));
  EXPECT_TRUE(drive.Exists("START/TEMPINST.TRV"));
}

struct RelativeCase {
  const char* destination;
  const char* current;
  const char* relative;
};

// The result is what display lines put before a file name: empty at the destination itself,
// otherwise ending in a backslash. The root "C:\" already ends in one and "C:\DEST" does not, so
// both forms are tried.
TEST(RelativeDirectoryTest, IsTheCurrentDirectoryBelowTheDestination) {
  const RelativeCase cases[] = {
      {"C:\\DEST", "C:\\DEST", ""},
      {"C:\\DEST", "C:\\DEST\\SUB", "SUB\\"},
      {"c:\\dest", "C:\\DEST\\SUB", "SUB\\"},  // compared in upper case
      {"C:\\", "C:\\", ""},
      {"C:\\", "C:\\SUB", "SUB\\"},
      {"C:\\A\\DEST", "C:\\A\\DEST\\LONGNAME", "LONGNAME\\"},
      {"C:\\X", "C:\\DEST\\SUB", "C:\\DEST\\SUB\\"},  // not below: the whole path
  };
  for (const RelativeCase& c : cases) {
    EXPECT_EQ(HostString(RelativeDirectory(Lit(c.destination), Lit(c.current))), c.relative)
        << c.destination << " / " << c.current;
  }
}

}  // namespace
