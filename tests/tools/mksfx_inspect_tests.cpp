// `mksfx list` and `mksfx verify` on installers built by the real mksfx, whole and damaged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "package/package_crc.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class MksfxInspectTest : public MixedReleaseTest {
 protected:
  void SetUp() override {
    MixedReleaseTest::SetUp();
    if (HasFatalFailure()) return;
    installer_ = release_.Read("INSTALL.EXE");
    stubBytes_ = TempFolder::ReadFileBytes(SFX_STUB).size();
  }

  // The installer with its block changed by edit and the stub image's digests recorded
  // again, as whoever doctors an installer can.
  std::string WithBlock(const std::function<void(BlockContents&)>& edit) {
    std::vector<uint8_t> bytes(installer_.begin(), installer_.end());
    BlockPlace place = FindReleaseBlock(bytes).value();
    BlockContents block = ReadBlock(bytes, place);
    edit(block);
    WriteBlock(bytes, place, block);
    StoreStubImageDigests(std::span<uint8_t>(bytes.data(), stubBytes_), place);
    return std::string(bytes.begin(), bytes.end());
  }

  std::string installer_;
  size_t stubBytes_ = 0;
};

TEST_F(MksfxInspectTest, ListJsonIsWhatWasBuilt) {
  ToolRun run = RunTool({MKSFX, "list", "--json", Installer()});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  const std::string package = installer_.substr(stubBytes_);
  Sha256 hash;
  hash.Add(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(package.data()), package.size()));
  const std::string expected =
      "{\n"
      "  \"releaser\": \"TESTER\",\n"
      "  \"date\": \"11-10-97\",\n"
      "  \"time\": \"00:58\",\n"
      "  \"viewer\": \"\\\\VIEW.EXE\",\n"
      "  \"bar_step\": 5,\n"
      "  \"bar_cells_per_entry\": 5,\n"
      "  \"stub_size\": " +
      std::to_string(stubBytes_) +
      ",\n"
      "  \"stub_kind\": \"host\",\n"
      "  \"stub_shipped\": true,\n"
      "  \"package_length\": 7125,\n"
      "  \"installed_bytes\": 4125,\n"
      "  \"package_percent_of_installed\": 172.7,\n"
      "  \"package_digest\": \"" +
      ToHex(hash.Finish()) +
      "\",\n"
      "  \"package_crc32\": " +
      std::to_string(PackageCrcValue(
          UpdatePackageCrc(kPackageCrcStart, reinterpret_cast<const uint8_t*>(package.data()),
                           static_cast<uint32_t>(package.size())))) +
      ",\n"
      "  \"package_form\": \"stored\",\n"
      "  \"entries\": [\n"
      "    {\"number\": 1, \"name\": \"FILE_ID.DIZ\", \"kind\": \"file\", \"offset\": 0, "
      "\"size\": 25, \"installed_size\": 25, \"storage\": \"stored\"},\n"
      "    {\"number\": 2, \"name\": \"DATA.BI_\", \"kind\": \"file\", \"offset\": 25, "
      "\"size\": 6000, \"installed_size\": 3000, \"storage\": \"stored\", "
      "\"installs_as\": \"DATA.BIC\"},\n"
      "    {\"number\": 3, \"name\": \"VIEW.EXE\", \"kind\": \"file\", \"offset\": 6025, "
      "\"size\": 700, \"installed_size\": 700, \"storage\": \"stored\"},\n"
      "    {\"number\": 4, \"name\": \"DOCS\", \"kind\": \"directory\", \"offset\": 6725, "
      "\"size\": 0, \"installed_size\": 0, \"storage\": \"stored\"},\n"
      "    {\"number\": 5, \"name\": \"NOTES.TXT\", \"kind\": \"file\", \"offset\": 6725, "
      "\"size\": 400, \"installed_size\": 400, \"storage\": \"stored\"}\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(run.standardOutput, expected);
  EXPECT_EQ(package.size(), 7125u);
}

TEST_F(MksfxInspectTest, ListShowsTheTableForPeople) {
  ToolRun run = RunTool({MKSFX, "list", Installer()});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_THAT(run.standardOutput, HasSubstr("  releaser    TESTER\n"));
  EXPECT_THAT(run.standardOutput, HasSubstr("  stub        " + std::to_string(stubBytes_) +
                                            " bytes, the host stub this mksfx ships\n"));
  EXPECT_THAT(run.standardOutput, HasSubstr("  bar step    5 (5 cells per entry)\n"));
  EXPECT_THAT(run.standardOutput,
              HasSubstr("     2  file                25        6000  DATA.BI_ (word-encoded; "
                        "installs as DATA.BIC)\n"));
  EXPECT_THAT(run.standardOutput,
              HasSubstr("     4  directory         6725           0  DOCS\\\n"));
}

TEST_F(MksfxInspectTest, ListRefusesAFileWithoutABlock) {
  release_.Write("plain.txt", "no block here");
  ToolRun run = RunTool({MKSFX, "list", release_.Path("plain.txt").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr("is no installer: it starts with neither an ELF nor"));
}

// A bare stub carries its built-in table but nothing behind it: list and verify say so,
// rather than offer its table as installable or call it truncated.
TEST(MksfxInspectStubTest, ABareStubIsToldAsNothingAppended) {
  ToolRun list = RunTool({MKSFX, "list", SFX_STUB});
  EXPECT_EQ(list.exitCode, 0) << list.standardError;
  EXPECT_THAT(list.standardOutput, HasSubstr("  package     0 bytes: nothing is appended, it "
                                             "installs nothing\n"));
  ToolRun verify = RunTool({MKSFX, "verify", SFX_STUB});
  EXPECT_EQ(verify.exitCode, 1);
  EXPECT_THAT(verify.standardError, HasSubstr(": nothing is appended: this is a bare stub, not "
                                              "an installer (mksfx build makes one)"));
  EXPECT_THAT(verify.standardError, Not(HasSubstr("truncated")));
}

TEST_F(MksfxInspectTest, AnInstallerInsideThePackageIsNotTheOneListed) {
  TempFolder outer;
  auto items = MixedRelease();
  items.push_back(FileItem("INNER.EXE", installer_));  // its own block lies in the package
  WriteRelease(outer, items);
  ASSERT_EQ(BuildRelease(outer).exitCode, 0);
  const std::string path = outer.Path("INSTALL.EXE").string();

  ToolRun list = RunTool({MKSFX, "list", "--json", path});
  ASSERT_EQ(list.exitCode, 0) << list.standardError;
  EXPECT_THAT(list.standardOutput, HasSubstr("\"name\": \"INNER.EXE\""));
  EXPECT_EQ(RunTool({MKSFX, "verify", path}).exitCode, 0);
}

TEST_F(MksfxInspectTest, VerifyPassesAWholeInstaller) {
  ToolRun run = RunTool({MKSFX, "verify", Installer()});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_THAT(run.standardOutput,
              HasSubstr("whole and consistent: 5 entries, 7125 package bytes, digest matches"));
}

TEST_F(MksfxInspectTest, VerifyNamesEachKindOfDamage) {
  struct Damage {
    const char* what;
    std::function<std::string()> make;
    const char* message;
    const char* notMessage;  // a check that this damage must leave alone
  };
  const Damage damages[] = {
      {"a truncated installer", [&] { return installer_.substr(0, installer_.size() - 100); },
       "the package has 7025 bytes, but the table needs 7125: the installer is truncated",
       "package offset"},
      {"a flipped byte in the package",
       [&] {
         std::string bytes = installer_;
         bytes[stubBytes_ + 3000] ^= 0x40;
         return bytes;
       },
       "the package has changed since the build", "truncated"},
      {"a flipped byte in the package, as the installer sees it",
       [&] {
         std::string bytes = installer_;
         bytes[stubBytes_ + 3000] ^= 0x40;
         return bytes;
       },
       "the package's CRC-32 is ", "truncated"},
      {"a patched offset in the table",
       [&] { return WithBlock([](BlockContents& b) { b.entries[2].packageOffset = 6000; }); },
       "entry 3 (\"VIEW.EXE\"): package offset 6000, but the entries before it take 6025 bytes",
       "digest"},
      {"a patched size in the table",
       [&] { return WithBlock([](BlockContents& b) { b.entries[4].size = 300; }); },
       "the package has 7125 bytes, 100 more than the table needs", "digest"},
      {"an odd size on a word-encoded entry",
       [&] { return WithBlock([](BlockContents& b) { b.entries[1].size = 5999; }); },
       "entry 2 (\"DATA.BI_\"): a word-encoded entry of an odd size, 5999 bytes", "digest"},
      {"a negative size",
       [&] { return WithBlock([](BlockContents& b) { b.entries[4].size = -400; }); },
       "entry 5 (\"NOTES.TXT\"): a negative size, -400", "digest"},
      {"an entry renamed to the temporary package",
       [&] { return WithBlock([](BlockContents& b) { b.entries[0].name = "TEMPINST.TRV"; }); },
       "entry 1 (\"TEMPINST.TRV\"): the installer uses the name TEMPINST.TRV itself", "digest"},
      {"a bar step too large", [&] { return WithBlock([](BlockContents& b) { b.barStep = 6.0; }); },
       "bar_step 6 x 5 entries gives 30 progress-bar cells; the bar has 25", "digest"},
      {"a negative bar step",
       [&] { return WithBlock([](BlockContents& b) { b.barStep = -32768.0; }); },
       "bar_step -32768 is below 0", "digest"},
      {"a viewer in a directory",
       [&] { return WithBlock([](BlockContents& b) { b.viewerName = "\\NOTES.TXT"; }); },
       "viewer \"\\NOTES.TXT\" must be", "digest"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    release_.Write("DAMAGED.EXE", d.make());
    const std::string path = release_.Path("DAMAGED.EXE").string();

    ToolRun run = RunTool({MKSFX, "verify", path});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardOutput, Not(HasSubstr("whole and consistent")));
    EXPECT_THAT(run.standardError, HasSubstr("mksfx verify: " + path + ": " + d.message));
    EXPECT_THAT(run.standardError, Not(HasSubstr(d.notMessage)));
  }
}

}  // namespace
