// The readers (list, verify, extract, preview) on crafted installers: they find the block
// where the stub reads it or refuse, verify names the region of any changed byte, and says
// whether the stub is one this mksfx ships.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "release/release_block.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr size_t kRowBytes = sizeof(FileEntry);
constexpr size_t kStubCodeAt = 0x3000;  // inside the host stub's code segment

// The fixture keeps the built installer in memory as bytes_, which SetUp fills. Each test copies
// it, changes the copy, saves that with Write and runs mksfx on the saved path, so no case sees
// another's damage.
class MksfxReadersTest : public MixedReleaseTest {
 protected:
  void SetUp() override {
    MixedReleaseTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure is asked
    // for here before anything relies on the built release.
    if (HasFatalFailure()) return;
    const std::string file = release_.Read("INSTALL.EXE");
    bytes_.assign(file.begin(), file.end());
    place_ = FindReleaseBlock(bytes_).value();
    // The size comes from the stub file itself, not from the block. It is the border between the
    // two parts: bytes below it are the stub image, and the package starts at it.
    stubBytes_ = TempFolder::ReadFileBytes(SFX_STUB).size();
  }

  // Turns an offset within ReleaseBlock into an offset in the installer file.
  size_t At(size_t fieldOffset) const { return place_.offset + fieldOffset; }

  // A harmless block, one entry, written at offset in bytes with fresh digests, as a decoy.
  void PlantDecoy(std::vector<uint8_t>& bytes, size_t offset) const {
    // The contents come from the untouched bytes_, so the decoy starts as a copy of the real block
    // whatever was done to the caller's bytes.
    BlockContents decoy = ReadBlock(bytes_, place_);
    decoy.entries.resize(1);
    // The viewer is pointed at the one entry kept, so the decoy does not name a file missing from
    // its own table.
    decoy.viewerName = "\\" + decoy.entries[0].name;
    const BlockPlace decoyPlace{offset, place_.tableCapacity};
    // The chosen offset holds code or table rows, so signature, layout and capacity are put there
    // by hand before WriteBlock fills in the rest.
    std::memcpy(bytes.data() + offset, kReleaseBlockSignature, sizeof kReleaseBlockSignature);
    std::memcpy(bytes.data() + offset + offsetof(ReleaseBlock, layout), &kReleaseBlockLayout, 4);
    std::memcpy(bytes.data() + offset + offsetof(ReleaseBlock, tableCapacity),
                &place_.tableCapacity, 4);
    WriteBlock(bytes, decoyPlace, decoy);
    // This comes last because the digests are taken over the stub image with the decoy already in
    // it.
    StoreStubImageDigests(std::span<uint8_t>(bytes.data(), stubBytes_), decoyPlace);
  }

  // Each call replaces the same CRAFTED.EXE, so a returned path stands for the latest bytes only;
  // run the commands on it before writing the next case.
  std::string Write(const std::vector<uint8_t>& bytes) const {
    release_.Write("CRAFTED.EXE", std::string(bytes.begin(), bytes.end()));
    return release_.Path("CRAFTED.EXE").string();
  }

  std::vector<uint8_t> bytes_;
  BlockPlace place_{};
  size_t stubBytes_ = 0;
};

TEST_F(MksfxReadersTest, EveryReaderRefusesADecoyBlock) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> craft;
    const char* message;
  };
  const Case cases[] = {
      {"a decoy in unused table rows, the real block's capacity made invalid",
       [&] {
         std::vector<uint8_t> bytes = bytes_;
         PlantDecoy(bytes, At(offsetof(ReleaseBlock, table) + 10 * kRowBytes));
         // The real signature stays, so two are in the image, and the refusal is expected to speak
         // of the signatures, not of the bad capacity.
         const int32_t invalid = -1;
         std::memcpy(bytes.data() + At(offsetof(ReleaseBlock, tableCapacity)), &invalid, 4);
         return bytes;
       },
       "release block signatures in its stub image"},
      {"a decoy before the real block",
       [&] {
         std::vector<uint8_t> bytes = bytes_;
         // A search that stopped at the first signature would take this decoy.
         PlantDecoy(bytes, kStubCodeAt);
         return bytes;
       },
       "release block signatures in its stub image"},
      {"a decoy in unused table rows, the real block's signature wiped",
       [&] {
         std::vector<uint8_t> bytes = bytes_;
         PlantDecoy(bytes, At(offsetof(ReleaseBlock, table) + 10 * kRowBytes));
         // Flipping every bit makes the byte differ whatever it held. Only the decoy's signature
         // is then left, so counting signatures cannot expose it; the reader has to notice that
         // the stub reads elsewhere.
         bytes[place_.offset] ^= 0xFF;
         return bytes;
       },
       "the stub reads a block that is not shown, and the one found is a decoy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.craft());
    const std::vector<std::vector<std::string>> commands = {
        {MKSFX, "list", path},
        {MKSFX, "verify", path},
        {MKSFX, "extract", path, "-C", release_.Path("OUT").string()},
        {MKSFX, "preview", path, "-o", release_.Path("screen.bin").string()}};
    for (const auto& command : commands) {
      SCOPED_TRACE(command[1]);
      ToolRun run = RunTool(command);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_THAT(run.standardError, HasSubstr(c.message));
      EXPECT_THAT(run.standardOutput, Not(HasSubstr("README")));
    }
    // Exit code 1 alone could follow partial work, so the outputs of extract and preview are
    // looked for too.
    EXPECT_FALSE(release_.Exists("OUT/FILE_ID.DIZ"));
    EXPECT_FALSE(release_.Exists("screen.bin"));
  }
}

// Each case overwrites one four-byte header field and leaves the digests as they were; the message
// must name the field's own fault. The last case uses 256, the first count that 255 rows cannot
// hold.
TEST_F(MksfxReadersTest, AHeaderNoStubOfItsKindHasIsRefused) {
  struct Case {
    const char* what;
    size_t field;
    int32_t value;
    const char* message;
  };
  const Case cases[] = {
      {"another layout", offsetof(ReleaseBlock, layout), 1, "has layout 1; this mksfx reads"},
      {"the DOS stub's capacity", offsetof(ReleaseBlock, tableCapacity), 25,
       "has 25 table rows; a host stub has 255"},
      {"a stub image size that is not the ELF file's", offsetof(ReleaseBlock, stubImageSize), 1000,
       "records a stub image of 1000 bytes, but the host stub's executable header gives"},
      {"a block offset that is not its place", offsetof(ReleaseBlock, blockOffset), 64,
       "records its place as byte 64"},
      {"more entries than rows", offsetof(ReleaseBlock, entryCount), 256,
       "has 256 entries in a table of 255 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = bytes_;
    std::memcpy(bytes.data() + At(c.field), &c.value, 4);
    ToolRun run = RunTool({MKSFX, "list", Write(bytes)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.message));
  }
}

TEST_F(MksfxReadersTest, AnInstallerCutInsideItsStubImageIsRefused) {
  // One byte short is the smallest cut that reaches the stub image. The file's end is then
  // stubBytes_ - 1, the number the message must give.
  std::vector<uint8_t> bytes(bytes_.begin(), bytes_.begin() + static_cast<long>(stubBytes_ - 1));
  ToolRun run = RunTool({MKSFX, "list", Write(bytes)});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError,
              HasSubstr("is cut short: its executable header points past its end, byte " +
                        std::to_string(stubBytes_ - 1)));
}

TEST_F(MksfxReadersTest, VerifyNamesTheRegionOfAChangedByte) {
  struct Case {
    const char* what;
    size_t at;
    const char* region;
  };
  // Byte 60 of the name field lies behind the text, which shows that verify covers the padding as
  // well.
  const size_t viewerPadding = At(offsetof(ReleaseBlock, viewerName) + 60);
  const Case cases[] = {
      {"the ELF header's entry point", 24, "stub code"},
      {"the stub's code", kStubCodeAt, "stub code"},
      {"the block header, past the viewer's text", viewerPadding, "block header"},
      {"the time text", At(offsetof(ReleaseBlock, timeText) + 2), "block header"},
      {"the screen image", At(offsetof(ReleaseBlock, screenImage) + 1), "screen image"},
      {"an unused table row", At(offsetof(ReleaseBlock, table) + 200 * kRowBytes + 3), "table"},
      {"the package", stubBytes_ + 3000, "package"},
  };
  // Every region named in cases must also stand here, or the loop below would never check for its
  // message.
  const char* regions[] = {"stub code", "block header", "screen image", "table", "package"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = bytes_;
    // Flipping one bit changes the byte whatever its value was.
    bytes[c.at] ^= 0x01;

    ToolRun run = RunTool({MKSFX, "verify", Write(bytes)});

    EXPECT_EQ(run.exitCode, 1);
    // The other four regions must go unmentioned, so a digest that reached into a neighbouring
    // region would fail here.
    for (const char* region : regions) {
      const std::string changed = std::string("the ") + region + " has changed since the build";
      // Making one side a std::string compares the characters, not two pointers.
      if (region == std::string(c.region))
        EXPECT_THAT(run.standardError, HasSubstr(changed));
      else
        EXPECT_THAT(run.standardError, Not(HasSubstr(changed)));
    }
  }
}

TEST_F(MksfxReadersTest, VerifySaysWhetherTheStubIsOneThisMksfxShips) {
  ToolRun whole = RunTool({MKSFX, "verify", Installer()});
  EXPECT_EQ(whole.exitCode, 0) << whole.standardError;
  EXPECT_THAT(whole.standardOutput,
              HasSubstr("the stub is byte for byte the host stub this mksfx ships"));
  EXPECT_EQ(whole.standardError, "");

  // A modified stub with every digest recorded again: consistent, but not ours.
  std::vector<uint8_t> bytes = bytes_;
  bytes[kStubCodeAt] ^= 0x01;
  // Without new digests verify would exit with 1 and report changed stub code, as in the test
  // above. With them, only the comparison with the shipped stubs can tell, and that gives a
  // warning and exit code 0.
  StoreStubImageDigests(std::span<uint8_t>(bytes.data(), stubBytes_), place_);
  ToolRun modified = RunTool({MKSFX, "verify", Write(bytes)});
  EXPECT_EQ(modified.exitCode, 0) << modified.standardError;
  EXPECT_THAT(modified.standardOutput, Not(HasSubstr("this mksfx ships")));
  EXPECT_THAT(modified.standardError,
              HasSubstr("warning: the stub is not one this mksfx ships: a foreign or modified "
                        "stub is code that can do anything when run"));
#ifdef DOS_DEMO_INSTALLER
  ToolRun dos = RunTool({MKSFX, "verify", DOS_DEMO_INSTALLER});
  EXPECT_EQ(dos.exitCode, 0) << dos.standardError;
  EXPECT_THAT(dos.standardOutput,
              HasSubstr("the stub is byte for byte the DOS stub this mksfx ships"));
#endif
}

}  // namespace
