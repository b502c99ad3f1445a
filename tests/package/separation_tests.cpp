// Package separation and the index check on the test drive: the blocks of the copy, the
// temporary package's bytes, and how empty, short and truncated packages end the program.
// The blocks show in the writes that reach the temporary package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/separation.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/test_system_calls.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

constexpr int32_t kStubBytes = 23264;
constexpr int kReturnedNormally = 77;  // a child body's own exit code after the call returned

testing::Matcher<std::string> ShortReadReport() {
  return testing::MatchesRegex("Runtime error 100 at package/separation\\.cpp:[0-9]+\\.\n");
}

class SeparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    UseTable(ThisBuildsTable());
  }
  void UseTable(const std::vector<TestEntry>& entries) {
    release_ = MakeTestRelease(kStubBytes, entries);
  }
  // INSTALL.EXE: a stub image of stubBytes, then the package; it is the running program.
  void WriteInstaller(const std::string& package, int32_t stubBytes = kStubBytes) {
    drive_.WriteFile("INSTALL.EXE", StubImage(stubBytes) + package);
    VirtualSetOwnExecutablePath("C:\\INSTALL.EXE");
  }

  // SeparatePackage, with the size of each write that reaches the temporary package. A
  // second handle open on a file keeps the host from buffering its writes (each handle would
  // miss what the other holds back), so every DOS write of a block is one host write; a
  // block of no bytes writes nothing.
  std::vector<size_t> SeparateAndTellBlocks() {
    if (!drive_.Exists("TEMPINST.TRV")) drive_.WriteFile("TEMPINST.TRV", "");
    RecordFile held;
    OpenRecordFile(held, Lit("TEMPINST.TRV"), 1);
    TestRecordWritesTo(drive_.HostPath("TEMPINST.TRV"));
    separatedCrc_ = SeparatePackage(kStubBytes);
    std::vector<size_t> blocks = TestRecordedWrites();
    TestRecordWritesTo("");
    CloseRecordFile(held);
    return blocks;
  }

  // A temporary package as separation leaves it, for the index check: its bytes, the CRC
  // the block records and the CRC separation returned.
  void WriteSeparated(const std::string& package, const std::string& recorded) {
    drive_.WriteFile("TEMPINST.TRV", package);
    release_.packageCrc = PackageCrc(recorded);
    separatedCrc_ = PackageCrc(package);
  }

  TempDrive drive_;
  ReleaseBlock release_;
  uint32_t separatedCrc_ = 0;
};

std::vector<size_t> Blocks(size_t fullBlocks, size_t lastBlock) {
  std::vector<size_t> blocks(fullBlocks, 2048);
  if (lastBlock != 0) blocks.push_back(lastBlock);
  return blocks;
}

TEST_F(SeparationTest, CopiesThisBuildsPackageIn23Blocks) {
  const std::string package = PackageBytes(ThisBuildsTable());
  ASSERT_EQ(package.size(), 45283u);
  WriteInstaller(package);

  EXPECT_EQ(SeparateAndTellBlocks(), Blocks(22, 227));

  EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV"), package);
  EXPECT_EQ(separatedCrc_, PackageCrc(package));
}

TEST_F(SeparationTest, BlocksFollowThePackageSize) {
  struct Case {
    int32_t packageBytes;
    std::vector<size_t> blocks;
  };
  const Case cases[] = {{0, {}},        {1, {1}},          {2047, {2047}},
                        {2048, {2048}}, {2049, {2048, 1}}, {4096, {2048, 2048}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packageBytes);
    const std::string package = PackageBytes({{"DATA.BIN", c.packageBytes}}, 7);
    WriteInstaller(package);

    EXPECT_EQ(SeparateAndTellBlocks(), c.blocks);

    EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV"), package);
    EXPECT_EQ(separatedCrc_, PackageCrc(package));
  }
}

TEST_F(SeparationTest, ReplacesAnEarlierTemporaryPackage) {
  drive_.WriteFile("TEMPINST.TRV", std::string(5000, 'x'));
  const std::string package = PackageBytes({{"A", 300}});
  WriteInstaller(package);

  SeparatePackage(kStubBytes);

  EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV"), package);
}

TEST_F(SeparationTest, AnInstallerShorterThanItsStubImageIsAShortRead) {
  WriteInstaller("", kStubBytes - 1);

  ChildResult result = RunInChild([] {
    SeparatePackage(kStubBytes);
    EndProgram(kReturnedNormally);
  });

  EXPECT_EQ(result.exitCode, 100);
  EXPECT_THAT(result.standardOutput, ShortReadReport());
  EXPECT_FALSE(drive_.Exists("TEMPINST.TRV"));
}

TEST_F(SeparationTest, AMissingOwnFileEndsWithFileNotFound) {
  VirtualSetOwnExecutablePath("C:\\GONE.EXE");

  ChildResult result = RunInChild([] { SeparatePackage(kStubBytes); });

  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(drive_.Exists("TEMPINST.TRV"));
}

TEST_F(SeparationTest, AnEmptyPackageEndsSilentlyAndStays) {
  drive_.WriteFile("TEMPINST.TRV", "");
  const PcMachine before = ThePc;

  ChildResult result = RunInChild([this] {
    CheckIndex(release_, 0);
    EndProgram(kReturnedNormally);
  });

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(std::memcmp(result.finalMachine.screen.cells, before.screen.cells,
                        sizeof before.screen.cells),
            0);
  EXPECT_TRUE(drive_.Exists("TEMPINST.TRV"));
}

// Which temporary packages the check lets through to unpacking, and which end the program.
TEST_F(SeparationTest, IndexCheckMeasuresThePackageAgainstTheTable) {
  const TestEntry viewer = {"TRV-INFO.EXE", 0};  // the viewer every block here names
  const std::vector<TestEntry> withDirectory = {
      {"TRV-INFO.EXE", 15}, {"SUB", 0, kDirectoryEntry}, {"FILE_ID.DIZ", 559}};
  const TestEntry directory = {"SUB", 0, kDirectoryEntry};
  struct Case {
    const char* what;
    std::vector<TestEntry> table;
    size_t packageBytes;
    int exitCode;
    const char* viewerName = "\\TRV-INFO.EXE";
  };
  const Case cases[] = {
      {"this build's package", ThisBuildsTable(), 45283, kReturnedNormally},
      {"one byte short", ThisBuildsTable(), 45282, 100},
      {"cut inside the first entry", ThisBuildsTable(), 10, 100},
      {"longer than the table says", ThisBuildsTable(), 45290, 100},
      {"a directory takes no bytes", withDirectory, 574, kReturnedNormally},
      {"a directory entry is not counted as a file", withDirectory, 573, 100},
      {"one byte, nothing needed", {viewer, directory}, 1, 100},
      {"two bytes, none described", {viewer, directory}, 2, 100},
      {"two bytes, two described", {viewer, directory, {"A.TXT", 2}}, 2, kReturnedNormally},
      // The viewer is started from the destination: it must be a file installed there.
      {"a viewer that leaves the destination", withDirectory, 574, 100, "\\..\\EVIL.EXE"},
      {"a viewer on another drive", withDirectory, 574, 100, "C:\\TRV-INFO.EXE"},
      {"a viewer of a device's name", withDirectory, 574, 100, "\\CON"},
      {"a viewer with no backslash", withDirectory, 574, 100, "TRV-INFO.EXE"},
      {"a viewer in a directory entry", withDirectory, 574, 100, "\\FILE_ID.DIZ"},
      {"a viewer in a directory entry by its path", withDirectory, 574, 100, "\\SUB\\FILE_ID.DIZ"},
      {"a viewer no entry installs", withDirectory, 574, 100, "\\TRV-INFO.EXF"},
      {"a viewer longer than its entry", withDirectory, 574, 100, "\\TRV-INFO.EXEX"},
      {"a word-encoded viewer by the name it installs as",
       {{"TRV-INFO.EX_", 2}},
       2,
       kReturnedNormally,
       "\\TRV-INFO.EXC"},
      {"a word-encoded viewer by its stored name", {{"TRV-INFO.EX_", 2}}, 2, 100, "\\TRV-INFO.EX_"},
      // An entry of a scratch file's name would overwrite the package being read.
      {"an entry named as the scratch package", {viewer, {"TEMPINST.TRV", 2}}, 2, 100},
      {"an entry named as the decoder's scratch file",
       {viewer, directory, {"TEMPUNP.TMP", 2}},
       2,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseTable(c.table);
    release_.viewerName.length = static_cast<uint8_t>(std::strlen(c.viewerName));
    std::memcpy(release_.viewerName.chars, c.viewerName, release_.viewerName.length);
    WriteSeparated(std::string(c.packageBytes, 'p'), std::string(c.packageBytes, 'p'));

    ChildResult result = RunInChild([this] {
      CheckIndex(release_, separatedCrc_);
      EndProgram(kReturnedNormally);
    });

    EXPECT_EQ(result.exitCode, c.exitCode);
    if (c.exitCode == 100) {
      EXPECT_THAT(result.standardOutput, testing::StartsWith("Runtime error 100 at "));
    } else {
      EXPECT_EQ(result.standardOutput, "");
    }
    EXPECT_EQ(drive_.ReadFile("TEMPINST.TRV").size(), c.packageBytes);  // never changed
  }
}

TEST_F(SeparationTest, ATruncatedPackageIsReportedByTheIndexCheck) {
  UseTable(ThisBuildsTable());
  const std::string package = PackageBytes(ThisBuildsTable());
  WriteSeparated(package.substr(0, 30000), package);

  ChildResult result = RunInChild([this] { CheckIndex(release_, separatedCrc_); });

  EXPECT_EQ(result.exitCode, 100);
  EXPECT_THAT(result.standardOutput, ShortReadReport());
}

// A package damaged after the build, however slightly, is refused before the destination is
// asked for: it would install damaged files and report success. Its length is right, so only
// its CRC tells.
TEST_F(SeparationTest, APackageWhoseCrcDiffersIsAShortRead) {
  UseTable(ThisBuildsTable());
  const std::string package = PackageBytes(ThisBuildsTable());
  std::string flipped = package;
  flipped[30000] = static_cast<char>(flipped[30000] ^ 0x04);
  std::string swapped = package;
  std::swap(swapped[0], swapped[2048]);
  for (const std::string& damaged : {flipped, swapped}) {
    WriteSeparated(damaged, package);

    ChildResult result = RunInChild([this] {
      CheckIndex(release_, separatedCrc_);
      EndProgram(kReturnedNormally);
    });

    EXPECT_EQ(result.exitCode, 100);
    EXPECT_THAT(result.standardOutput, ShortReadReport());
  }
  WriteSeparated(package, package);
  ChildResult whole = RunInChild([this] {
    CheckIndex(release_, separatedCrc_);
    EndProgram(kReturnedNormally);
  });
  EXPECT_EQ(whole.exitCode, kReturnedNormally);
}

}  // namespace
