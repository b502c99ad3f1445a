// `mksfx build` as a user runs it: the real binary on manifests, sources and pictures on
// disk, and the installer file it writes, read back byte by byte.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "release/release_block.h"
#include "tests/support/release_fixture.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/stepped_process.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"

namespace {

using testing::HasSubstr;

// Runs mksfx as a child process on manifests written to a temporary folder, then checks its exit
// code, its messages and the bytes it leaves on disk. Most tests start from one manifest of six
// files that builds without complaint, change a copy of it, run the build and read the release
// block back out of the installer. Expected messages quote manifest line numbers, so the layout of
// the generated text is part of what is tested. The later tests call the tool directly, and two of
// them change the folder while the tool is stopped partway.
struct SourceFile {
  std::string name;    // the entry's name
  // Joined to the manifest's folder both when the test writes the file and when mksfx looks for
  // it.
  std::string source;  // relative to the manifest
  size_t bytes;
};

// This build's table, each entry from a source file of its own.
std::vector<SourceFile> ThisBuildsSources() {
  // Matched to the table by position alone: sources[i] belongs to table[i]. There are six paths,
  // so a table of more entries would read past the array, and a reordered table needs these
  // reordered with it.
  const char* const sources[] = {"files/torven.txt",  "files/file_id.diz", "files/file_id.pcb",
                                 "files/file_id.ans", "files/trv-app.exe", "files/trv-info.exe"};
  std::vector<SourceFile> files;
  const std::vector<TestEntry> table = ThisBuildsTable();
  for (size_t i = 0; i < table.size(); ++i)
    files.push_back({table[i].name, sources[i], static_cast<size_t>(table[i].size)});
  return files;
}

// Shared by the tests below and not changed by them. The order is the package's order, so the
// expected offsets and the expected package bytes both follow from it.
const std::vector<SourceFile> kThisBuild = ThisBuildsSources();

// A manifest's text: the release values, extra top-level lines, then the entry tables.
struct ManifestValues {
  // Six characters, within the ten that the block's releaser field has room for. The test of the
  // written block spells out this name's stored form, so a change here must be made there too.
  std::string releaser = "TESTER";
  std::string date = "11-10-97";
  std::string time = "00:58";
  // The leading backslash puts the viewer at the root of the installation. With it doubled for
  // C++, the value itself holds a single backslash.
  std::string viewer = "\\TRV-INFO.EXE";
  std::string extra = "bar_step = 4.0\n";
  std::vector<std::string> entries;  // bodies of [[entry]] tables

  std::string Text() const {
    // The viewer stands in single quotes, a TOML literal string, so its backslash is taken as it
    // is. In the double quotes of the other values a backslash would begin an escape.
    std::string text = "releaser = \"" + releaser + "\"\ndate = \"" + date + "\"\ntime = \"" +
                       time + "\"\nviewer = '" + viewer + "'\n" + extra;
    for (const std::string& e : entries) text += "\n[[entry]]\n" + e;
    return text;
  }
};

// Two lines, which the line numbers in the expected messages count on. The values go into double
// quotes unescaped, so a name or path with a quote or backslash in it would need escaping first.
std::string FileEntryToml(const std::string& name, const std::string& source) {
  return "name = \"" + name + "\"\nsource = \"" + source + "\"\n";
}

// Also two lines, so a directory can stand in for a file without moving the entries after it. It
// has no source key, which the build refuses on a directory.
std::string DirectoryEntryToml(const std::string& name) {
  return "name = \"" + name + "\"\nkind = \"directory\"\n";
}

// Gives each test a folder of its own with the six source files in it, the stub's bytes, and a
// manifest that builds. Tests copy thisBuild_ and change the copy, so the cases of one test do not
// carry over into each other.
class MksfxBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = TempFolder::ReadFileBytes(SFX_STUB);
    // A fatal failure in SetUp keeps the test body from running, so an unreadable stub is told
    // here and not as a puzzling size mismatch later.
    ASSERT_FALSE(stub_.empty());
    // Raised once per file, whichever branch makes the bytes, so the six files get seeds 1 to 6. A
    // mix-up of sources can then show in the package's bytes and not only in its sizes.
    unsigned seed = 1;
    for (const SourceFile& f : kThisBuild) {
      // The viewer is a script, which a host installer can start.
      std::string bytes = f.name == std::string("TRV-INFO.EXE") ? HostProgramBytes(f.bytes, seed++)
                                                                : SampleBytes(f.bytes, seed++);
      folder_.Write(f.source, bytes);
      // The expected package: the files' bytes one after another in table order. It holds for
      // stored builds only, which is why Build turns compression off by default.
      thisBuildsPackage_ += bytes;
      thisBuild_.entries.push_back(FileEntryToml(f.name, f.source));
    }
  }

  // Writes the manifest over the last one, so one test can build several times. The extra
  // arguments go after the output, and "--compression none" is added unless they name a
  // compression themselves. The out folder is made but not emptied: a test that wants to show that
  // nothing was written must remove it first.
  ToolRun Build(const ManifestValues& values, const std::string& output = "out/INSTALL.EXE",
                std::vector<std::string> more = {}) {
    folder_.Write("release.toml", values.Text());
    std::filesystem::create_directories(folder_.Path("out"));
    std::vector<std::string> argv = {MKSFX, "build", folder_.Path("release.toml").string(), "-o",
                                     folder_.Path(output).string()};
    argv.insert(argv.end(), more.begin(), more.end());
    // Stored unless a test asks otherwise: most look at the package's bytes.
    if (std::find(more.begin(), more.end(), "--compression") == more.end())
      argv.insert(argv.end(), {"--compression", "none"});
    return RunTool(argv);
  }

  // The installer's block, read back from its file.
  BlockContents BlockOf(const std::string& installer) {
    // The block reader takes unsigned bytes, while the folder helpers give a std::string.
    std::vector<uint8_t> bytes(installer.begin(), installer.end());
    auto place = FindReleaseBlock(bytes);
    EXPECT_TRUE(place.ok()) << place.error();
    // ASSERT cannot be used in a function that returns a value, so a missing block is recorded as
    // a failure above and an empty block is returned. This keeps place.value() from being asked
    // for when there is none.
    if (!place.ok()) return {};
    return ReadBlock(bytes, place.value());
  }

  TempFolder folder_;
  std::string stub_;
  std::string thisBuildsPackage_;
  ManifestValues thisBuild_;
};

// Takes the installer apart in three: the stub around the block, which must be unchanged, the
// block, whose fields must match the manifest, and the package behind the stub.
TEST_F(MksfxBuildTest, WritesTheStubWithItsBlockThenThePackage) {
  ToolRun run = Build(thisBuild_);
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_THAT(folder_.List("out"), testing::ElementsAre("INSTALL.EXE"));  // no leftovers

  const std::string installer = folder_.Read("out/INSTALL.EXE");
  // 45283 is the sum of the six sources' sizes. The block is filled in within the stub, so the
  // stub's part does not grow and the package starts right at its old end.
  ASSERT_EQ(installer.size(), stub_.size() + 45283);
  EXPECT_EQ(installer.substr(stub_.size()), thisBuildsPackage_);

  // Outside its block the stub is copied unchanged.
  std::vector<uint8_t> stubBytes(stub_.begin(), stub_.end());
  // The place is looked up in the stub and used on both files, which also shows that the block
  // does not move. Its length comes from the table's capacity, not from the entries in use, so six
  // entries and the unused room behind them both lie inside the part left out of the comparison.
  BlockPlace place = FindReleaseBlock(stubBytes).value();
  size_t blockEnd = place.offset + BlockBytes(place.tableCapacity);
  EXPECT_EQ(installer.substr(0, place.offset), stub_.substr(0, place.offset));
  EXPECT_EQ(installer.substr(blockEnd, stub_.size() - blockEnd), stub_.substr(blockEnd));

  BlockContents block = BlockOf(installer);
  // Where the package begins in the installer. The entries' offsets count from there, not from the
  // start of the file.
  EXPECT_EQ(block.stubImageSize, static_cast<int32_t>(stub_.size()));
  EXPECT_EQ(block.barStep, 4.0);
  EXPECT_EQ(block.viewerName, "\\TRV-INFO.EXE");
  EXPECT_EQ(block.dateText, "11-10-97");
  EXPECT_EQ(block.timeText, "00:58");
  // The releaser is stored with each byte raised by one, in a field of ten. TESTER gives T to U, E
  // to F, S to T, T to U, E to F and R to S; the four places left over hold 0 + 1 = 1.
  const std::array<uint8_t, 10> releaser = {'U', 'F', 'T', 'U', 'F', 'S', 1, 1, 1, 1};
  EXPECT_EQ(block.releaserField, releaser);
  ASSERT_EQ(block.entries.size(), 6u);
  // The running sum of the sizes so far: entry 1 starts at 0, entry 2 at the size of entry 1, and
  // so on. No gap lies between entries.
  int32_t offset = 0;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(kThisBuild[i].name);
    EXPECT_EQ(block.entries[i].name, kThisBuild[i].name);
    EXPECT_EQ(block.entries[i].packageOffset, offset);
    EXPECT_EQ(block.entries[i].size, static_cast<int32_t>(kThisBuild[i].bytes));
    EXPECT_EQ(block.entries[i].kind, kFileEntry);
    offset += block.entries[i].size;
  }
  // The digest covers the package alone, not the stub. Both sides are compared as hex so that a
  // failure prints something readable.
  Sha256 hash;
  hash.Add(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(thisBuildsPackage_.data()),
                                    thisBuildsPackage_.size()));
  EXPECT_EQ(ToHex(block.packageDigest), ToHex(hash.Finish()));

  struct stat info;
  ASSERT_EQ(stat(folder_.Path("out/INSTALL.EXE").c_str(), &info), 0);
  // The output is a new file, so the build has to set the owner's execute bit for the installer to
  // start.
  EXPECT_TRUE(info.st_mode & S_IXUSR);
}

// Two output names, so that neither the name nor the moment of building may find its way into the
// bytes.
TEST_F(MksfxBuildTest, TheSameInputsGiveTheSameBytes) {
  ASSERT_EQ(Build(thisBuild_, "out/ONE.EXE").exitCode, 0);
  ASSERT_EQ(Build(thisBuild_, "out/TWO.EXE").exitCode, 0);
  EXPECT_EQ(folder_.Read("out/ONE.EXE"), folder_.Read("out/TWO.EXE"));
}

TEST_F(MksfxBuildTest, TheDefaultBarStepCountsEntriesOfBothKinds) {
  ManifestValues values = thisBuild_;
  // Takes the bar_step line out, so the build must choose the step itself. It is the largest whole
  // step that fits the bar's 25 cells: 25 / 6 gives 4.
  values.extra = "";
  ASSERT_EQ(Build(values).exitCode, 0);
  EXPECT_EQ(BlockOf(folder_.Read("out/INSTALL.EXE")).barStep, 4.0);  // 6 x 4 <= 25

  // A seventh entry, and a directory, must bring the step down, since 7 x 4 = 28 is past 25. If
  // only files were counted, it would stay at 4.
  values.entries.push_back(DirectoryEntryToml("EXTRA"));
  ASSERT_EQ(Build(values).exitCode, 0);
  EXPECT_EQ(BlockOf(folder_.Read("out/INSTALL.EXE")).barStep, 3.0);  // 7 x 3 <= 25
}

// A step that gives no cell builds, with a warning: the bar would stay empty until the end.
// The build names the step as given, or as its default; verify of that installer, which
// cannot tell the two apart, warns of the installer's step and passes it.
TEST_F(MksfxBuildTest, ABarStepOfNoCellIsWarnedAbout) {
  struct Case {
    const char* what;
    std::string extra;
    size_t directories;   // added to this build's six files
    std::string warning;  // empty: none
    std::string verified;
  };
  // The limit lies between 25 and 26 entries. With 19 directories added to six files the default
  // is 25 / 25 = 1 and nothing is said; with 20 it is 25 / 26, cut to 0, and the warning comes. A
  // step of 0 in the manifest has the same effect but is worded as the user's own value.
  const Case cases[] = {
      {"a step of half a cell", "bar_step = 0.5\n", 0,
       "warning: bar_step 0.5 gives 0 progress-bar cells per entry (6 entries",
       "warning: the bar step 0.5 gives 0 progress-bar cells per entry (6 entries"},
      {"the default step for 26 entries", "", 20,
       "warning: the default bar step is 0 for 26 entries: 0 progress-bar cells per entry (the "
       "bar has 25), so the bar stays empty until the end; a release of at most 25 entries "
       "fills it",
       "warning: the bar step 0 gives 0 progress-bar cells per entry (26 entries, the bar has "
       "25)"},
      {"a step of 0 given for 26 entries", "bar_step = 0\n", 20,
       "warning: bar_step 0 gives 0 progress-bar cells per entry (26 entries, the bar has 25)",
       "warning: the bar step 0 gives 0 progress-bar cells per entry (26 entries"},
      {"the default step for 25 entries", "", 19, "", ""},
      {"a whole step", "bar_step = 1\n", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManifestValues values = thisBuild_;
    values.extra = c.extra;
    for (size_t i = 0; i < c.directories; ++i)
      values.entries.push_back(DirectoryEntryToml("D" + std::to_string(i)));

    // Verify reads the installer just built, so the build must come first. Both must end with 0:
    // the step is worth a warning but is no reason to refuse the release.
    ToolRun run = Build(values);
    const std::string installer = folder_.Path("out/INSTALL.EXE").string();
    ToolRun verify = RunTool({MKSFX, "verify", installer});

    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
    if (c.warning.empty()) {
      // Looks for the words the warnings share, so another warning would not fail the case.
      EXPECT_THAT(run.standardError, testing::Not(HasSubstr("progress-bar cells")));
      EXPECT_THAT(verify.standardError, testing::Not(HasSubstr("progress-bar cells")));
    } else {
      EXPECT_THAT(
          run.standardError,
          HasSubstr("mksfx build: " + folder_.Path("release.toml").string() + ": " + c.warning));
      EXPECT_THAT(verify.standardError,
                  HasSubstr("mksfx verify: " + installer + ": " + c.verified));
    }
  }
}

TEST_F(MksfxBuildTest, DirectoriesTakeNoBytesAndWordEncodedFilesTakeTwoPerByte) {
  folder_.Write("files/readme.txt", "hello");
  // The length is given because the third byte is NUL, where a plain C string would end. NUL and
  // FFh are the bytes a text-minded encoder would be likely to get wrong.
  folder_.Write("files/data.bic", std::string("ab\0\xFF", 4));
  // A fresh manifest, not the fixture's, with three entries. The default step of 4 still fits: 3 x
  // 4 = 12 of 25 cells.
  ManifestValues values;
  values.viewer = "\\readme.txt";  // no program: taken with --accept-any-viewer
  values.entries = {FileEntryToml("readme.txt", "files/readme.txt"), DirectoryEntryToml("sub"),
                    FileEntryToml("data.bi_", "files/data.bic")};
  ToolRun run = Build(values, "out/INSTALL.EXE", {"--accept-any-viewer"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  const std::string installer = folder_.Read("out/INSTALL.EXE");
  // Five bytes of readme.txt as they are, nothing for the directory, then each of the four bytes
  // of data.bic followed by a zero: 5 + 0 + 2 x 4 = 13. The length is again given because of the
  // zeros inside.
  EXPECT_EQ(installer.substr(stub_.size()), std::string("hello"
                                                        "a\0b\0\0\0\xFF\0",
                                                        13));
  BlockContents block = BlockOf(installer);
  // The manifest has lower case here and in the entries below; the block gets upper case in both,
  // so the viewer's name still matches its entry.
  EXPECT_EQ(block.viewerName, "\\README.TXT");
  ASSERT_EQ(block.entries.size(), 3u);
  EXPECT_EQ(block.entries[0].name, "README.TXT");
  EXPECT_EQ(block.entries[1].name, "SUB");
  EXPECT_EQ(block.entries[1].kind, kDirectoryEntry);
  EXPECT_EQ(block.entries[1].size, 0);
  // A directory gets the current offset though it has no bytes. It moves nothing on, so the next
  // entry starts at 5 as well.
  EXPECT_EQ(block.entries[1].packageOffset, 5);
  EXPECT_EQ(block.entries[2].name, "DATA.BI_");
  EXPECT_EQ(block.entries[2].packageOffset, 5);
  // The size in the block counts the encoded bytes in the package, 2 x 4, not the four bytes of
  // the source.
  EXPECT_EQ(block.entries[2].size, 8);
}

// Without a picture key the stub's own screen stays in the block; with one, the file's bytes take
// its place unchanged.
TEST_F(MksfxBuildTest, APictureReplacesTheBuiltInOne) {
  std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  std::vector<uint8_t> stubBytes(stub_.begin(), stub_.end());
  BlockContents stubBlock = ReadBlock(stubBytes, FindReleaseBlock(stubBytes).value());
  ASSERT_EQ(Build(thisBuild_).exitCode, 0);
  EXPECT_EQ(BlockOf(folder_.Read("out/INSTALL.EXE")).screenImage, stubBlock.screenImage);

  // A cell is two bytes, the character and then its colour attribute. These two are the top left
  // cell, away from the cells the marker check looks at, so the picture passes without a flag.
  picture[0] = static_cast<char>(178);  // other art, still a fine picture
  picture[1] = 0x2E;
  folder_.Write("screen.bin", picture);
  ManifestValues values = thisBuild_;
  values.extra += "picture = \"screen.bin\"\n";
  ASSERT_EQ(Build(values).exitCode, 0);
  auto image = BlockOf(folder_.Read("out/INSTALL.EXE")).screenImage;
  EXPECT_EQ(std::string(image.begin(), image.end()), picture);
}

TEST_F(MksfxBuildTest, APictureThatMissesTheMarkersNeedsTheFlag) {
  std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  // A cell's offset is ((row - 1) x 80 + column - 1) x 2. For column 40, row 10 that is (720 + 39)
  // x 2 = 1518, the character byte of the marker.
  picture[((10 - 1) * 80 + 40 - 1) * 2] = 'o';  // the "user input" marker
  folder_.Write("screen.bin", picture);
  ManifestValues values = thisBuild_;
  values.extra += "picture = \"screen.bin\"\n";

  ToolRun refused = Build(values);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.standardError, HasSubstr("the marker \"user input\" at (40,10)"));
  // Checked before the second build, which writes to the same name.
  EXPECT_FALSE(folder_.Exists("out/INSTALL.EXE"));

  // The same picture with the flag: the check is waived, and the altered cell reaches the block as
  // it is, not mended on the way.
  ToolRun accepted = Build(values, "out/INSTALL.EXE", {"--accept-any-picture"});
  ASSERT_EQ(accepted.exitCode, 0) << accepted.standardError;
  auto image = BlockOf(folder_.Read("out/INSTALL.EXE")).screenImage;
  EXPECT_EQ(std::string(image.begin(), image.end()), picture);
}

// Every invariant the stub relies on but does not check, one case each, and the
// manifest's own errors: a message naming the field or entry, exit code 1, no output.
TEST_F(MksfxBuildTest, RefusesWhatTheInstallerCannotRun) {
  struct Refusal {
    const char* what;
    // Changes the manifest, and writes files where the case needs them. The folder is shared by
    // the cases, so a file from an earlier case is still there in a later one.
    std::function<void(ManifestValues&, TempFolder&)> arrange;
    std::string message;
  };
  // Makes an arrange step for a given picture. The bytes are captured by value because the
  // parameter is gone by the time the step runs.
  auto withPicture = [](std::string bytes) {
    return [bytes](ManifestValues& s, TempFolder& f) {
      f.Write("screen.bin", bytes);
      s.extra += "picture = \"screen.bin\"\n";
    };
  };
  std::string noMarkers = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  // Column 60, row 12: (880 + 59) x 2 + 1 = 1879, the attribute byte. The character stays right
  // and only its colour is wrong, which shows that both halves of the cell are checked.
  noMarkers[((12 - 1) * 80 + 60 - 1) * 2 + 1] = 0x0C;  // "done!" marker not idle
  const Refusal refusals[] = {
      {"an entry name that is no 8.3 name",
       [](ManifestValues& s, TempFolder&) {
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz");
       },
       "entry 2 (\"FILE_ID.DIZZ\", line 11): the name is not an MS-DOS 8.3 name"},
      {"a device name",
       [](ManifestValues& s, TempFolder&) {
         s.entries.insert(s.entries.begin(), DirectoryEntryToml("aux"));
       },
       "entry 1 (\"aux\", line 7): the name is the MS-DOS device name AUX"},
      {"the installer's own temporary name",
       [](ManifestValues& s, TempFolder&) {
         // In lower case, to show that names are compared without regard to case. The message
         // gives the reserved name in capitals and the entry's name as written.
         s.entries[0] = FileEntryToml("tempinst.trv", "files/torven.txt");
       },
       "entry 1 (\"tempinst.trv\", line 7): the installer uses the name TEMPINST.TRV itself"},
      {"the word decoder's scratch name",
       [](ManifestValues& s, TempFolder&) {
         s.entries.insert(s.entries.begin(), DirectoryEntryToml("TEMPUNP.TMP"));
       },
       "entry 1 (\"TEMPUNP.TMP\", line 7): the installer uses the name TEMPUNP.TMP itself"},
      {"a word-encoded entry that installs over another",
       [](ManifestValues& s, TempFolder&) {
         s.entries.push_back(FileEntryToml("NOTES.DOC", "files/torven.txt"));
         s.entries.push_back(FileEntryToml("notes.do_", "files/file_id.diz"));
       },
       "entry 8 (\"notes.do_\", line 35): NOTES.DOC is already installed there"},
      {"a name installed twice in one place",
       [](ManifestValues& s, TempFolder&) {
         s.entries.push_back(FileEntryToml("file_id.pcb", "files/file_id.pcb"));
       },
       "entry 7 (\"file_id.pcb\", line 31): FILE_ID.PCB is already installed there"},
      {"a releaser of eleven characters",
       [](ManifestValues& s, TempFolder&) { s.releaser = "ELEVENCHARS"; },
       "releaser \"ELEVENCHARS\" has 11 characters; at most 10"},
      {"a releaser code page 437 cannot show",
       [](ManifestValues& s, TempFolder&) { s.releaser = "EURO \xE2\x82\xAC"; }, "releaser \"EURO"},
      {"a date line longer than a log row",
       [](ManifestValues& s, TempFolder&) { s.date = "Tuesday, the 11th of October"; },
       "date \"Tuesday, the 11th of October\" makes the line \"date: ...\" 34 cells long"},
      {"a time line longer than a log row",
       [](ManifestValues& s, TempFolder&) { s.time = "two minutes to one at night!!"; },
       "time \"two minutes to one at night!!\" makes the line"},
      {"a bar step too large for the table",
       [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = 4.99999999999\n"; },
       "entries gives 30 progress-bar cells; the bar has 25: at most 4 for 6 entries"},
      {"a negative bar step", [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = -1\n"; },
       "bar_step -1 is below 0"},
      {"a negative bar step as large as a 16-bit count",
       [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = -32768.0\n"; },
       "bar_step -32768 is below 0"},
      {"a bar step past any bar",
       [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = 40000\n"; },
       "bar_step 40000 is too large: at most 4 for 6 entries (the bar has 25 cells)"},
      {"a bar step that is no number",
       [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = nan\n"; },
       "bar_step must be a finite number"},
      {"a viewer that no entry installs",
       [](ManifestValues& s, TempFolder&) { s.viewer = "\\VIEW.EXE"; },
       "viewer \"\\VIEW.EXE\" must be"},
      {"a viewer without its backslash",
       [](ManifestValues& s, TempFolder&) { s.viewer = "TRV-INFO.EXE"; },
       "viewer \"TRV-INFO.EXE\" must be"},
      {"a viewer inside a directory",
       [](ManifestValues& s, TempFolder&) {
         // Inserted just before the last entry, the viewer's. Files after a directory entry go
         // into that directory, so the viewer lands in BIN and the root path in the manifest names
         // nothing.
         s.entries.insert(s.entries.end() - 1, DirectoryEntryToml("BIN"));
       },
       "viewer \"\\TRV-INFO.EXE\" must be"},
      {"a viewer that is a directory",
       [](ManifestValues& s, TempFolder&) {
         s.viewer = "\\DOCS";
         s.entries.push_back(DirectoryEntryToml("DOCS"));
       },
       "viewer \"\\DOCS\" must be"},
      {"more entries than the stub holds",
       [](ManifestValues& s, TempFolder&) {
         // 6 + 250 = 256 entries, one more than the stub's 255.
         for (int i = 0; i < 250; ++i)
           s.entries.push_back(DirectoryEntryToml("D" + std::to_string(i)));
         // With so many entries a step of 4 would be a problem of its own; 0 leaves the table's
         // size as the matter at hand.
         s.extra = "bar_step = 0.0\n";
       },
       "the table has 256 entries; the stub holds at most 255"},
      {"an entry beyond signed 32 bits",
       [](ManifestValues& s, TempFolder& f) {
         f.Write("files/huge.bin", "");
         // 2 to the power 31, one more than a signed 32-bit size can hold. The file is written
         // empty and then lengthened.
         std::filesystem::resize_file(f.Path("files/huge.bin"), 2147483648u);  // sparse
         s.entries[4] = FileEntryToml("TRV-APP.EXE", "files/huge.bin");
       },
       "entry 5 (\"TRV-APP.EXE\", line 23): 2147483648 bytes in the package; at most 2147483647"},
      {"a package beyond signed 32 bits",
       [](ManifestValues& s, TempFolder& f) {
         f.Write("files/big.bin", "");
         // One file of 1.1 billion bytes fits in 32 bits, but two make 2.2 billion, past
         // 2147483647. So entry 4 passes and entry 5, where the sum goes over, is named. Both
         // entries may read the same source file.
         std::filesystem::resize_file(f.Path("files/big.bin"), 1100000000u);
         s.entries[3] = FileEntryToml("FILE_ID.ANS", "files/big.bin");
         s.entries[4] = FileEntryToml("TRV-APP.EXE", "files/big.bin");
       },
       "entry 5 (\"TRV-APP.EXE\", line 23): the installer would pass 2147483647 bytes"},
      {"a picture of the wrong size", withPicture(std::string(3999, ' ')),
       "has 3999 bytes; a screen image has exactly 4000"},
      {"a picture without the idle markers", withPicture(noMarkers),
       "the marker \"done!\" at (60,12) is not character 254 in 04h"},
      {"a missing source",
       [](ManifestValues& s, TempFolder&) {
         // The message must give the full path the build looked for, not only the text in the
         // manifest.
         s.entries[2] = FileEntryToml("FILE_ID.PCB", "files/gone.pcb");
       },
       "entry 3 (\"FILE_ID.PCB\", line 15): " + folder_.Path("files/gone.pcb").string() +
           ": no such file"},
      {"a missing key", [](ManifestValues& s, TempFolder&) { s.extra = "viewer = 'x'\n"; }, "line"},
      {"an unknown key", [](ManifestValues& s, TempFolder&) { s.extra = "barstep = 4.0\n"; },
       "unknown key \"barstep\" (line 5)"},
      {"a value of the wrong type",
       [](ManifestValues& s, TempFolder&) { s.extra = "bar_step = \"4\"\n"; },
       "\"bar_step\" must be a number"},
      {"an unknown kind",
       [](ManifestValues& s, TempFolder&) {
         s.entries.push_back("name = \"X\"\nkind = \"link\"\n");
       },
       "entry 7 (\"X\"): kind must be \"file\" or \"directory\", not \"link\" (line 33)"},
      {"a directory with a source",
       [](ManifestValues& s, TempFolder&) {
         // A third line in the entry: heading at 31, name at 32, kind at 33, source at 34. The
         // message points at the offending key, not at the heading.
         s.entries.push_back(DirectoryEntryToml("X") + "source = \"a\"\n");
       },
       "entry 7 (\"X\"): a directory entry has no source (line 34)"},
      {"a file without a source",
       [](ManifestValues& s, TempFolder&) { s.entries.push_back("name = \"X\"\n"); },
       "entry 7 (\"X\"): \"source\" is missing (line 31)"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    ManifestValues values = thisBuild_;
    r.arrange(values, folder_);
    // Build makes the folder again, so whatever is found in it afterwards comes from this case's
    // run.
    std::filesystem::remove_all(folder_.Path("out"));

    ToolRun run = Build(values);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr("mksfx build: "));
    EXPECT_THAT(run.standardError, HasSubstr(r.message));
    EXPECT_THAT(folder_.List("out"), testing::IsEmpty());  // nothing, not even a temporary
  }
}

// The lines of a run's standard error that start with head.
std::vector<std::string> LinesHeaded(const std::string& text, const std::string& head) {
  std::vector<std::string> lines;
  // Walks the text line by line. With the head "h: ", the text "h: a", "x", "h: b" gives "a" and
  // "b": the head is cut off and other lines are passed over.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    // The last line may lack its newline; its end is then the end of the text, and start = end + 1
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    // The head must hold no newline. A match then lies within one line, and the length worked out
    // below cannot go under zero.
    if (text.compare(start, head.size(), head) == 0)
      lines.push_back(text.substr(start + head.size(), end - start - head.size()));
    start = end + 1;
  }
  return lines;
}

// Every problem of a manifest is told in the one run, on a line of its own, in the manifest's
// order, and the build fails with no output.
TEST_F(MksfxBuildTest, EveryProblemIsToldOnItsOwnLine) {
  struct Case {
    const char* what;
    std::function<void(ManifestValues&, TempFolder&)> arrange;
    // The full set for the case, in order. A line too many fails the case as much as one too few.
    std::vector<std::string> lines;  // each line's start, after "mksfx build: MANIFEST: "
  };
  const Case cases[] = {
      {"a long releaser, a name that is no 8.3 name and a missing source",
       [](ManifestValues& s, TempFolder&) {
         s.releaser = "ELEVENCHARS";
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz");
         s.entries[2] = FileEntryToml("FILE_ID.PCB", "files/gone.pcb");
       },
       {"releaser \"ELEVENCHARS\" has 11 characters; at most 10",
        "entry 2 (\"FILE_ID.DIZZ\", line 11): the name is not an MS-DOS 8.3 name",
        "entry 3 (\"FILE_ID.PCB\", line 15): " + folder_.Path("files/gone.pcb").string() +
            ": no such file"}},
      {"an unknown key, a key of the wrong type and two entries that cannot be read",
       [](ManifestValues& s, TempFolder&) {
         s.extra = "barstep = 4.0\ncompression = \"zip\"\n";
         s.entries[1] = "name = \"FILE_ID.DIZ\"\n";
         s.entries[3] = "name = \"X\"\nkind = \"link\"\n";
       },
       {"unknown key \"barstep\" (line 5)", "\"compression\" must be \"lzma\" or \"none\"",
        "entry 2 (\"FILE_ID.DIZ\"): \"source\" is missing (line 12)",
        "entry 4 (\"X\"): kind must be \"file\" or \"directory\", not \"link\" (line 21)"}},
      {"unknown keys hide none of the rules' problems",
       [](ManifestValues& s, TempFolder&) {
         // Problems of reading the manifest come first, unknown keys among them, then those of the
         // rules. So entry 2 appears twice: once for its key and later for its name.
         s.releaser = "ELEVENCHARS";
         s.extra = "colour = 3\nbar_step = -1\n";
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz") + "size = 559\n";
       },
       {"unknown key \"colour\" (line 5)", "entry 2: unknown key \"size\"",
        "releaser \"ELEVENCHARS\" has 11 characters",
        "entry 2 (\"FILE_ID.DIZZ\", line 12): the name is not", "bar_step -1 is below 0"}},
      {"a value of the wrong type and an entry that cannot be read hide none of the rest",
       [](ManifestValues& s, TempFolder&) {
         // The unreadable entry 4 keeps its place in the count, and the entries that could be read
         // are still judged. Its own line comes before theirs because it was found while reading.
         s.releaser = "ELEVENCHARS";
         s.extra = "bar_step = \"2\"\n";
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz");
         s.entries[2] = FileEntryToml("FILE_ID.PCB", "files/gone.pcb");
         s.entries[3] = "name = \"X\"\nkind = \"link\"\n";
       },
       {"\"bar_step\" must be a number (line 5)",
        "entry 4 (\"X\"): kind must be \"file\" or \"directory\", not \"link\" (line 21)",
        "releaser \"ELEVENCHARS\" has 11 characters; at most 10",
        "entry 2 (\"FILE_ID.DIZZ\", line 11): the name is not an MS-DOS 8.3 name",
        "entry 3 (\"FILE_ID.PCB\", line 15): " + folder_.Path("files/gone.pcb").string() +
            ": no such file"}},
      // The target's own viewer unread, the top level's is not judged in its place.
      {"a viewer of the wrong type hides neither the names nor the bar step",
       [](ManifestValues& s, TempFolder&) {
         s.extra = "bar_step = 5\n[host]\nviewer = 7\n";
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz");
       },
       {"[host]: \"viewer\" must be a string (line 7)",
        "entry 2 (\"FILE_ID.DIZZ\", line 13): the name is not an MS-DOS 8.3 name",
        "bar_step 5 x 6 entries gives 30 progress-bar cells"}},
      {"two names installed twice and the installer's own name",
       [](ManifestValues& s, TempFolder&) {
         s.entries.push_back(FileEntryToml("tempunp.tmp", "files/torven.txt"));
         s.entries.push_back(FileEntryToml("file_id.pcb", "files/file_id.pcb"));
         // Entry 9 is fine by itself and gets no line; only entry 10, which would install over it,
         // does.
         s.entries.push_back(FileEntryToml("NOTES.DOC", "files/torven.txt"));
         s.entries.push_back(FileEntryToml("notes.do_", "files/file_id.diz"));
         // Ten entries at the usual step of 4 would need 40 cells and add a fourth line. At 1 they
         // need ten.
         s.extra = "bar_step = 1\n";
       },
       {"entry 7 (\"tempunp.tmp\", line 31): the installer uses the name TEMPUNP.TMP itself",
        "entry 8 (\"file_id.pcb\", line 35): FILE_ID.PCB is already installed there",
        "entry 10 (\"notes.do_\", line 43): NOTES.DOC is already installed there"}},
      {"a name that is no 8.3 name hides neither the viewer nor the bar step",
       [](ManifestValues& s, TempFolder&) {
         s.entries[1] = FileEntryToml("FILE_ID.DIZZ", "files/file_id.diz");
         s.viewer = "\\NOPE.EXE";
         s.extra = "bar_step = 5\n";
       },
       {"entry 2 (\"FILE_ID.DIZZ\", line 11): the name is not an MS-DOS 8.3 name",
        "viewer \"\\NOPE.EXE\" must be", "bar_step 5 x 6 entries gives 30 progress-bar cells"}},
      {"a viewer whose own name is refused is told once",
       [](ManifestValues& s, TempFolder&) {
         // The viewer and the entry agree with each other, and only the name is too long: ten
         // characters before the dot, where 8.3 allows eight. A second line about the viewer would
         // repeat the same mistake.
         s.entries[5] = FileEntryToml("TRV-INFORM.EXE", "files/trv-info.exe");
         s.viewer = "\\TRV-INFORM.EXE";
       },
       {"entry 6 (\"TRV-INFORM.EXE\", line 27): the name is not an MS-DOS 8.3 name"}},
      {"long date and time lines, a negative bar step and a picture of the wrong size",
       [](ManifestValues& s, TempFolder& f) {
         s.date = "Tuesday, the 11th of October";
         s.time = "two minutes to one at night!!";
         f.Write("screen.bin", std::string(3999, ' '));
         // Replaces the usual extra text instead of adding to it, since a second bar_step key
         // would make the TOML invalid.
         s.extra = "bar_step = -1\npicture = \"screen.bin\"\n";
       },
       {"date \"Tuesday, the 11th of October\" makes the line",
        "time \"two minutes to one at night!!\" makes the line", "bar_step -1 is below 0",
        "picture: " + folder_.Path("screen.bin").string() + " has 3999 bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManifestValues values = thisBuild_;
    c.arrange(values, folder_);
    std::filesystem::remove_all(folder_.Path("out"));

    ToolRun run = Build(values);

    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = LinesHeaded(
        run.standardError, "mksfx build: " + folder_.Path("release.toml").string() + ": ");
    // Fatal, because the loop below reads both lists by the same index. The whole error output is
    // printed, as the count alone would not tell which line is missing or extra.
    ASSERT_EQ(lines.size(), c.lines.size()) << run.standardError;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_THAT(lines[i], testing::StartsWith(c.lines[i]));
    EXPECT_THAT(folder_.List("out"), testing::IsEmpty());
  }
}

TEST_F(MksfxBuildTest, AMissingReleaserKeyIsNamed) {
  // Written by hand because ManifestValues puts in all four keys, even when their values are
  // empty.
  folder_.Write("release.toml", "date = \"x\"\ntime = \"y\"\nviewer = 'z'\n");
  ToolRun run = RunTool({MKSFX, "build", folder_.Path("release.toml").string(), "-o",
                         folder_.Path("X.EXE").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr("\"releaser\" is missing"));
}

// The manifest is good, so the refusal can only come from the file given with --stub, in which no
// installer can be recognised.
TEST_F(MksfxBuildTest, AFileThatIsNoStubIsRefused) {
  folder_.Write("not-a-stub", "just some bytes");
  ToolRun run =
      Build(thisBuild_, "out/INSTALL.EXE", {"--stub", folder_.Path("not-a-stub").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr("is no installer"));
  EXPECT_FALSE(folder_.Exists("out/INSTALL.EXE"));
}

TEST_F(MksfxBuildTest, AFailedBuildLeavesAnEarlierInstallerAlone) {
  // Written before Build, which leaves an existing out folder and its files as they are. The
  // releaser below has 19 characters, over the limit of ten, so the build fails on its rules.
  folder_.Write("out/INSTALL.EXE", "earlier");
  ManifestValues values = thisBuild_;
  values.releaser = "FAR TOO LONG A NAME";
  EXPECT_EQ(Build(values).exitCode, 1);
  EXPECT_EQ(folder_.Read("out/INSTALL.EXE"), "earlier");
}

TEST(MksfxHelpTest, ExplainsEveryOptionAndTheManifest) {
  ToolRun top = RunTool({MKSFX, "--help"});
  ToolRun build = RunTool({MKSFX, "build", "--help"});
  EXPECT_EQ(top.exitCode, 0);
  EXPECT_EQ(build.exitCode, 0);
  for (const char* word :
       {"build", "MANIFEST", "--stub", "--accept-any-picture", "releaser", "date", "time", "viewer",
        "bar_step", "picture", "[[entry]]", "source", "kind = \"directory\"", "word-encoded"})
    EXPECT_THAT(top.standardOutput, HasSubstr(word));
  for (const char* word : {"-o,--output", "--stub", "--accept-any-picture", "MANIFEST", "releaser",
                           "viewer", "bar_step", "[[entry]]", "word-encoded"})
    EXPECT_THAT(build.standardOutput, HasSubstr(word));
}

TEST(MksfxHelpTest, EveryCommandExplainsItself) {
  ToolRun top = RunTool({MKSFX, "--help"});
  // The two spaces before and the one after tie the match to a line in the list of commands, where
  // the bare word could also turn up in running text.
  for (const char* command : {"build", "list", "verify", "extract", "preview", "picture"})
    EXPECT_THAT(top.standardOutput, HasSubstr(std::string("  ") + command + " "));
  // Each command with words its own help must have. A command may be two words, as with picture
  // check, so it is a list and is put into the argument list piece by piece.
  const struct {
    std::vector<std::string> command;
    std::vector<const char*> words;
  } commands[] = {
      {{"build"},
       {"--from", "--releaser", "--date", "--time", "--viewer", "--bar-step", "--picture",
        "one level of folders"}},
      {{"list"}, {"INSTALLER", "--json", "installs as"}},
      {{"verify"}, {"INSTALLER", "--accept-any-picture", "digest", "exit code 1"}},
      {{"extract"}, {"INSTALLER", "-C,--directory", "-v,--verbose", "-q,--quiet", "outside DIR"}},
      {{"preview"},
       {"INPUT", "-o,--output", "--state", "prompt", "progress", "--destination", "--font",
        "--stub"}},
      {{"picture", "check"}, {"FILE", "--house", "markers"}},
      {{"picture", "convert"}, {"IN", "-o,--output", "SAUCE"}},
  };
  for (const auto& c : commands) {
    std::vector<std::string> argv = {MKSFX};
    argv.insert(argv.end(), c.command.begin(), c.command.end());
    argv.push_back("--help");
    SCOPED_TRACE(argv[1]);
    ToolRun help = RunTool(argv);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : c.words) EXPECT_THAT(help.standardOutput, HasSubstr(word));
  }
}

TEST(MksfxHelpTest, AnOutputIsRequired) {
  ToolRun run = RunTool({MKSFX, "build", "release.toml"});
  EXPECT_NE(run.exitCode, 0);
  // Both streams are joined, so it does not matter to which one the usage error goes. For the same
  // reason any exit code other than 0 will do.
  EXPECT_THAT(run.standardError + run.standardOutput, HasSubstr("--output"));
}

}  // namespace

namespace {

TEST(MksfxBuildOutputTest, AnOutputThatIsOneOfTheInputsIsRefusedWithBothUnchanged) {
  TempFolder release;
  WriteRelease(release, MixedRelease());
  release.Write("STUB", TempFolder::ReadFileBytes(SFX_STUB));
  std::filesystem::create_symlink(release.Path("release.toml"), release.Path("LINK.TOML"));
  // A hard link shares the file but has a path of its own that leads nowhere else, so comparing
  // paths, even with symbolic links followed, would not find that it is the source.
  std::filesystem::create_hard_link(release.Path("files/2.bin"), release.Path("HARD.BIN"));
  // The input's own path is told where the output names it by another.
  const std::string manifest = release.Path("release.toml").string();
  const std::string second = release.Path("files/2.bin").string();
  const struct {
    const char* output;
    const char* input;  // the file that must stay as it was
    // Part of the expected message. Where the output and the input have the same path, only the
    // role is told; where they differ, the input's path comes first.
    std::string named;
  } cases[] = {
      {"release.toml", "release.toml", "is the manifest; the installer would replace it"},
      {"files/1.bin", "files/1.bin",
       "is the source of entry 1 (\"FILE_ID.DIZ\", line 6); the installer would replace it"},
      {"LINK.TOML", "release.toml", "is " + manifest + ", the manifest; the installer"},
      {"HARD.BIN", "files/2.bin",
       "is " + second + ", the source of entry 2 (\"DATA.BI_\", line 10); the installer"},
      {"STUB", "STUB", "is the stub; the installer would replace it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // Read anew for each case, just before the run, so the comparison below concerns this run
    // only.
    const std::string before = release.Read(c.input);

    ToolRun run =
        RunTool({MKSFX, "build", release.Path("release.toml").string(), "-o",
                 release.Path(c.output).string(), "--stub", release.Path("STUB").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, testing::HasSubstr(c.named));
    EXPECT_EQ(release.Read(c.input), before);
    // Read through the output's name as well: for the two links this shows that the link itself
    // was not replaced by an installer while the file behind it stayed whole.
    EXPECT_EQ(release.Read(c.output), before);
  }
}

// A source that is a file while the build plans and a pipe by the time it is packed: the
// build refuses it instead of waiting on it for ever, and leaves no installer. The swap is
// made while mksfx is stopped with the first source open, so no scheduling decides it.
TEST(MksfxBuildRaceTest, ASourceThatBecomesAPipeIsRefusedNotWaitedOn) {
  TempFolder release;
  // The first source has 48 x 1048576 = 50331648 bytes, so packing it takes long enough to be
  // caught at. LATE.TXT comes after it in the package and is not yet being packed while BIG.BIN is
  // open.
  WriteRelease(release, {FileItem("BIG.BIN", SampleBytes(48 << 20, 7)),
                         FileItem("LATE.TXT", "late"), FileItem("VIEW.EXE", "#!viewer")});
  const std::string big = release.Path("files/1.bin").string();
  const std::string late = release.Path("files/2.bin").string();
  // Both signs are needed. An open source alone could belong to an earlier look at it; together
  // with the temporary file beside the output it shows that the package is being written.
  auto packing = [&](pid_t pid) {
    // The folder is opened with an error code, so a failure there gives an empty listing, and the
    // question is asked again at the next step, instead of an exception leaving the thread.
    std::error_code error;
    bool temporary = false;
    for (const auto& entry : std::filesystem::directory_iterator(release.Path(), error))
      temporary = temporary || entry.path().filename().string().starts_with(".INSTALL.EXE.");
    return temporary && ProcessHasOpen(pid, big);
  };
  // Written by one thread and read by the other, hence atomic.
  std::atomic<bool> swapped = false, stop = false;
  std::thread watcher;
  auto started = [&](pid_t pid) {
    // The pid is captured by value, since the thread lives on after this callback returns. The
    // rest is captured by reference and stays alive until the join.
    watcher = std::thread([&, pid] {
      swapped = StepUntil(pid, packing, [&](pid_t) {
        // The pipe takes the name the build already has in its plan. If either call fails the swap
        // does not count, and the test says so instead of passing on an untouched source.
        return unlink(late.c_str()) == 0 && mkfifo(late.c_str(), 0644) == 0;
      });
      // A build that waits on the pipe is let go (it then reads nothing), so this test ends.
      while (swapped && !stop) {
        // Opening a pipe for writing without blocking fails while nobody reads it. Once a reader
        // is waiting it succeeds, and closing at once gives that reader the end of the file.
        const int writer = open(late.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
  };
  ToolRun run = RunTool({MKSFX, "build", release.Path("release.toml").string(), "-o",
                         release.Path("INSTALL.EXE").string(), "--compression", "none"},
                        false, started);
  // Before the join: the watcher loops on this flag after a successful swap, and the join would
  // otherwise wait without end.
  stop = true;
  watcher.join();

  // Checked only after the join, because returning with the thread still joinable would end the
  // whole test program.
  ASSERT_TRUE(swapped) << "the build ended before the swap";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr(late + " is a pipe, not a file"));
  EXPECT_EQ(release.List(), (std::vector<std::string>{"files", "release.toml"}))
      << "no installer, no temporary file";
}

// The manifest moved to the output's name while the package is written (mksfx stopped for
// the move): the check before the rename finds it there, so the manifest is kept and no
// installer takes its place.
TEST(MksfxBuildRaceTest, AnInputMovedToTheOutputsNameIsNotReplaced) {
  TempFolder release;
  WriteRelease(release,
               {FileItem("BIG.BIN", SampleBytes(48 << 20, 7)), FileItem("VIEW.EXE", "#!viewer")});
  const std::string big = release.Path("files/1.bin").string();
  // The manifest's text from before the run, to compare with what stands under the output's name
  // afterwards.
  const std::string manifest = release.Read("release.toml");
  auto [run, moved] = RunToolSteppedTo(
      {MKSFX, "build", release.Path("release.toml").string(), "-o",
       release.Path("INSTALL.EXE").string(), "--compression", "none"},
      {}, [&](pid_t pid) { return ProcessHasOpen(pid, big); },
      [&](pid_t) {
        std::error_code error;
        std::filesystem::rename(release.Path("release.toml"), release.Path("INSTALL.EXE"), error);
        // A failed move is handed back as false and ends the test at the ASSERT below, not as an
        // exception inside the stepping code.
        return !error;
      });

  ASSERT_TRUE(moved) << "the build ended before the move";
  EXPECT_EQ(run.exitCode, 1);
  // The message names the manifest by the path it was given at the start, although the file now
  // has the output's name. The build must therefore know it by something other than its present
  // path.
  EXPECT_THAT(run.standardError,
              HasSubstr("is " + release.Path("release.toml").string() + ", the manifest;"));
  EXPECT_EQ(release.Read("INSTALL.EXE"), manifest);
  // The moved manifest is the INSTALL.EXE in this list. release.toml is gone because of the move,
  // and the temporary file must have been removed by the failing build.
  EXPECT_EQ(release.List(), (std::vector<std::string>{"INSTALL.EXE", "files"}))
      << "no temporary file";
}

}  // namespace
