// Installers whose file table was tampered with after the build, run as a user meets them:
// the stub refuses each one with the short-read report of a truncated package before the
// destination prompt, and nothing is written anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/e2e/installer_release.h"
#include "tests/support/pty_terminal.h"
#include "tools/common/input_file.h"
#include "tools/installers/release_block_io.h"

namespace fs = std::filesystem;

namespace {

// Rows of the test release's table, from 0.
constexpr size_t kReadme = 1;
constexpr size_t kManual = 2;  // MANUAL.DO_, word-encoded
constexpr size_t kView = 3;
constexpr size_t kData = 4;  // a directory entry

struct Damage {
  const char* name;
  // Changes the block; root is the release's folder, for names that would reach it.
  std::function<void(BlockContents&, const std::string& root)> apply;
};

// "\tmp\sfxe2e-1-2\VICTIM" for "/tmp/sfxe2e-1-2".
std::string DosPathBelow(const std::string& root, const std::string& name) {
  std::string path = root + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void Rename(BlockContents& b, size_t row, const std::string& name) {
  b.entries[row].name = name;
}

const Damage kDamages[] = {
    {"UpLevels", [](BlockContents& b, auto&) { Rename(b, kReadme, "..\\..\\VICTIM"); }},
    {"Rooted", [](BlockContents& b, auto& root) { Rename(b, kReadme, DosPathBelow(root, "V")); }},
    {"WithDrive",
     [](BlockContents& b, auto& root) { Rename(b, kReadme, "C:" + DosPathBelow(root, "V")); }},
    {"HostSeparators", [](BlockContents& b, auto& root) { Rename(b, kReadme, root + "/V"); }},
    {"DirectoryUpLevels", [](BlockContents& b, auto&) { Rename(b, kData, "..\\..\\EVIL"); }},
    {"DirectoryDotDot", [](BlockContents& b, auto&) { Rename(b, kData, ".."); }},
    {"NulByte", [](BlockContents& b, auto&) { Rename(b, kReadme, std::string("V\0.TXT", 6)); }},
    {"ControlByte", [](BlockContents& b, auto&) { Rename(b, kReadme, "V\x1B.TXT"); }},
    {"DevNull", [](BlockContents& b, auto&) { Rename(b, kReadme, "\\DEV\\NULL"); }},
    {"Device", [](BlockContents& b, auto&) { Rename(b, kReadme, "CON"); }},
    {"DeviceWithExtension", [](BlockContents& b, auto&) { Rename(b, kReadme, "LPT1.TXT"); }},
    {"TooLong", [](BlockContents& b, auto&) { Rename(b, kReadme, "READMEFILE.TXT"); }},
    // A count past the stub's 255 rows, the unused rows left blank.
    {"CountAboveCapacity",
     [](BlockContents& b, auto&) {
       b.entries.resize(kTableCapacity + 1, BlockEntry{"", 0, 0, kDirectoryEntry, kStoredEntry});
     }},
    // The file entries' positive sizes still add up to the package.
    {"NegativeSize",
     [](BlockContents& b, auto&) {
       b.entries[kView].size += b.entries[kReadme].size;
       b.entries[kReadme].size = -b.entries[kReadme].size;
     }},
    {"ShiftedSizesTotalKept",
     [](BlockContents& b, auto&) {
       b.entries[kReadme].size -= 2;
       b.entries[kView].size += 2;
     }},
    {"OddWordEncodedSize",
     [](BlockContents& b, auto&) {
       b.entries[kManual].size -= 1;
       b.entries[kView].size += 1;
       b.entries[kView].packageOffset -= 1;
     }},
};

// Every file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    std::string bytes;
    if (!entry.is_directory()) ReadHostFile(entry.path(), bytes);
    files[fs::relative(entry.path(), folder).string()] = bytes;
  }
  return files;
}

void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

class DamagedTable : public ::testing::TestWithParam<Damage> {
 protected:
  // The release's installer with the damage, as release/DAMAGED.
  void WriteDamaged(const TestRelease& release);
};

void DamagedTable::WriteDamaged(const TestRelease& release) {
  auto file = ReadInputFile(release.Installer());
  ASSERT_TRUE(file.ok()) << file.error();
  std::vector<uint8_t> bytes = file.value();
  auto place = FindReleaseBlock(bytes);
  ASSERT_TRUE(place.ok()) << place.error();
  BlockContents block = ReadBlock(bytes, place.value());
  ASSERT_EQ(block.entries.size(), 7u);
  GetParam().apply(block, release.Root());
  if (block.entries.size() > static_cast<size_t>(place.value().tableCapacity)) {
    // The writer holds no more rows than the table has: the count alone says more.
    BlockContents fitting = block;
    fitting.entries.resize(place.value().tableCapacity);
    WriteBlock(bytes, place.value(), fitting);
    const int32_t count = static_cast<int32_t>(block.entries.size());
    std::memcpy(&bytes[place.value().offset + offsetof(ReleaseBlock, entryCount)], &count,
                sizeof count);
  } else {
    WriteBlock(bytes, place.value(), block);
  }
  const std::string damaged = release.HostPath("DAMAGED");
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(chmod(damaged.c_str(), 0755), 0);
}

TEST_P(DamagedTable, EndsWithAShortReadBeforeAnythingIsWritten) {
  TestRelease release;
  ASSERT_EQ(release.BuildError(), "");
  ASSERT_NO_FATAL_FAILURE(WriteDamaged(release));
  const std::string damaged = release.HostPath("DAMAGED");
  const auto before = Snapshot(release.Root());

  PtyTerminal term;
  PtyOptions options;
  options.workingDirectory = release.StartDirectory();
  options.captureOutput = true;
  ASSERT_TRUE(term.Start({damaged}, options)) << term.Error();
  const ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended) << "the installer accepted the table; the screen reads:\n"
                            << term.ScreenText();
  EXPECT_EQ(status.code, 100);
  EXPECT_EQ(term.StandardOutput().rfind("Runtime error 100 at package/separation.cpp:", 0), 0u)
      << term.StandardOutput();

  EXPECT_EQ(Snapshot(release.Root()), before);  // the scratch package made and erased again
  EXPECT_FALSE(fs::exists(release.HostPath("DEST")));
}

// The host installer's --check refuses the same table, on its standard output, with the
// screen and the start folder untouched.
TEST_P(DamagedTable, CheckRefusesItWithoutTakingTheScreen) {
  TestRelease release;
  ASSERT_EQ(release.BuildError(), "");
  ASSERT_NO_FATAL_FAILURE(WriteDamaged(release));
  const auto before = Snapshot(release.Root());

  PtyTerminal term;
  PtyOptions options;
  options.workingDirectory = release.StartDirectory();
  options.captureOutput = true;
  ASSERT_TRUE(term.Start({release.HostPath("DAMAGED"), "--check"}, options)) << term.Error();
  const ExitStatus status = term.WaitForExit();
  ASSERT_TRUE(status.ended) << "--check waits; the screen reads:\n" << term.ScreenText();
  EXPECT_EQ(status.code, 100);
  EXPECT_EQ(term.StandardOutput().rfind("Runtime error 100 at package/package_check.cpp:", 0), 0u)
      << term.StandardOutput();
  EXPECT_EQ(term.BytesReceived(), 0u) << "--check drew: " << term.Received();
  EXPECT_EQ(Snapshot(release.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(Installer, DamagedTable, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
