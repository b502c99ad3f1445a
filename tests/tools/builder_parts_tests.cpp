// The builder's own parts: SHA-256, code page 437 texts, 8.3 names, the bar step and the
// release block's fields in a stub's file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "release/bar_step.h"
#include "tests/support/release_fixture.h"
#include "tests/tools/tool_runner.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"
#include "tools/installers/installer_build.h"
#include "tools/installers/installer_file.h"
#include "tools/installers/release_block_io.h"
#include "tools/installers/sha256.h"
#include "tools/manifests/dos_name.h"
#include "tools/manifests/release_rules.h"

namespace {

// The tests check the builder's parts on plain values first (digests, texts, names, bar steps) and
// then on the bytes of the built stub, where FindReleaseBlock locates the block and ReadBlock and
// WriteBlock carry its fields to and from BlockContents. No test depends on another: each one that
// needs the stub reads it afresh and may change its copy in memory. Hash returns the digest in hex
// after feeding the text piece by piece; a piece of 0 means one Add for the whole text, and none
// at all for an empty one.
std::string Hash(const std::string& text, size_t piece = 0) {
  Sha256 hash;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (piece == 0) piece = text.size() + 1;
  for (size_t i = 0; i < text.size(); i += piece)
    hash.Add(std::span<const uint8_t>(bytes + i, std::min(piece, text.size() - i)));
  auto digest = hash.Finish();
  return ToHex(digest);
}

TEST(Sha256Test, KnownDigests) {
  // Empty text never enters Hash's loop, so this is Finish without a single Add.
  EXPECT_EQ(Hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes fit one 64-byte block, but the padding byte and the 8-byte length no longer do,
  // so the digest takes two blocks.
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Hash(twoBlocks), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 777 is no multiple of 64, so pieces keep ending at different places within a block. The last
  // one is a single byte, since 1287 pieces make 999,999.
  EXPECT_EQ(Hash(std::string(1000000, 'a'), 777),  // fed in uneven pieces
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256Test, PaddingAtEveryLengthAroundABlock) {
  // 55, 56 and 64 bytes put the length into the same block, the next one, or a new one;
  // piecewise input must agree with whole input at every length.
  for (size_t length = 50; length <= 130; ++length) {
    std::string text(length, 'x');
    // The range also passes the same turn one block later, where 119 bytes still leave room for
    // the length and 120 do not. Agreement alone would miss a padding error common to both ways of
    // feeding, hence the fixed digest after the loop.
    EXPECT_EQ(Hash(text, 1), Hash(text)) << length;
  }
  EXPECT_EQ(Hash(std::string(56, 'a')),
            "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
}

TEST(Cp437Test, ConvertsWhatTheCodePageHasAndNamesWhatItLacks) {
  EXPECT_EQ(Utf8ToCp437("ACME 97").value(), "ACME 97");
  EXPECT_EQ(Utf8ToCp437("\xC3\xA9t\xC3\xA9").value(), "\x82t\x82");                  // été
  EXPECT_EQ(Utf8ToCp437("\xE2\x96\x91\xE2\x96\x88").value(), "\xB0\xDB");            // ░█
  // 0x7F is the delete control in ASCII but a printable house in code page 437, so it must
  // convert.
  EXPECT_EQ(Utf8ToCp437("\xE2\x8C\x82").value(), "\x7F");                            // ⌂
  EXPECT_NE(Utf8ToCp437("\xE2\x82\xAC").error().find("U+20AC"), std::string::npos);  // €
  EXPECT_NE(Utf8ToCp437("a\tb").error().find("control"), std::string::npos);
  // The code page does draw this face, but at a control code, so the converter refuses it and
  // names the character.
  EXPECT_NE(Utf8ToCp437("\xE2\x98\xBA").error().find("U+263A"), std::string::npos);  // ☺ is 1
  EXPECT_FALSE(Utf8ToCp437("\xC3").ok());                                            // cut short
  // These two bytes would decode to U+0020, a plain space, which UTF-8 allows in one byte only.
  EXPECT_FALSE(Utf8ToCp437("\xC0\xA0").ok());                                        // overlong
}

TEST(DosNameTest, ValidNamesComeBackUpperCase) {
  // Each pair is the name as given and as stored. The first has the full eight and three
  // characters, with punctuation in both parts.
  const char* valid[][2] = {{"-TORVEN-.---", "-TORVEN-.---"},
                            {"file_id.diz", "FILE_ID.DIZ"},
                            {"SUB", "SUB"},
                            {"DATA.BI_", "DATA.BI_"},
                            {"A", "A"},
                            {"12345678.123", "12345678.123"},
                            {"{~}!.@#$", "{~}!.@#$"}};
  for (auto& [name, stored] : valid) EXPECT_EQ(DosName(name).value(), stored) << name;
}

TEST(DosNameTest, InvalidNamesAreRefusedWithAReason) {
  // The second column is a fragment that the error must contain. Device names are refused in lower
  // case and with an extension too, because DOS reserves the name whatever follows the dot.
  const char* invalid[][2] = {
      {"", "no name part"}, {".TXT", "no name part"},   {"NINECHARS.TXT", "8"},
      {"FILE.TEXT", "3"},   {"FILE.", "after the dot"}, {"A.B.C", "'.'"},
      {"SP ACE", "' '"},    {"STAR*.TXT", "'*'"},       {"DIR\\FILE", "'\\'"},
      {"CON", "device"},    {"nul.txt", "device"},      {"\xC3\xA9.TXT", "character"},
  };
  for (auto& [name, reason] : invalid) {
    auto result = DosName(name);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_NE(result.error().find(reason), std::string::npos) << name << ": " << result.error();
  }
}

// The builder lets a step through exactly when the installer's cells per entry, times the
// entries, stay within the bar.
TEST(BarStepTest, TheBuilderCountsCellsAsTheInstallerDerivesThem) {
  // A step short of a whole number by a tiny rounding error still counts as that number, as
  // 3.99999999999 gives 4, while 3.9999 is really less and gives 3.
  const std::pair<double, long long> cases[] = {{4.0, 4}, {4.9, 4}, {3.99999999999, 4}, {3.9999, 3},
                                                {0.5, 0}, {0.0, 0}, {25.0, 25}};
  for (auto [step, cells] : cases) {
    SCOPED_TRACE(step);
    EXPECT_EQ(BarStepCells(step), cells);
    if (cells == 0) {
      // A step of no cells never moves the bar, so even 1000 entries stay within it.
      EXPECT_TRUE(CheckBarStep(step, 1000).ok());
      continue;
    }
    // The division rounds down to the last count that fits: at 4 cells, 6 entries fill 24 of the
    // 25, and a seventh would need 28. Testing both sides of the limit pins it exactly.
    const size_t fitting = static_cast<size_t>(25 / cells);
    EXPECT_TRUE(CheckBarStep(step, fitting).ok());
    EXPECT_FALSE(CheckBarStep(step, fitting + 1).ok());
  }
}

TEST(BarStepTest, DefaultIsTheLargestWholeStepThatFits) {
  // The default is 25 divided by the entries, rounded down: 7 entries get 3, 13 get 1, and from 26
  // on no whole cell is left, which gives 0.
  const std::pair<size_t, double> cases[] = {{1, 25}, {6, 4},  {7, 3}, {12, 2},
                                             {13, 1}, {25, 1}, {26, 0}};
  for (auto [entries, step] : cases) EXPECT_EQ(DefaultBarStep(entries), step) << entries;
}

class StubFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bytes = ReadInputFile(SFX_STUB);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use stub_
    // without checking it again.
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    stub_ = std::move(bytes).value();
  }
  std::vector<uint8_t> stub_;
};

TEST_F(StubFileTest, TheSealedStubCarriesThisBuildsValues) {
  auto place = FindReleaseBlock(stub_);
  ASSERT_TRUE(place.ok()) << place.error();
  EXPECT_EQ(place.value().tableCapacity, 255);
  BlockContents block = ReadBlock(stub_, place.value());

  // The stub's recorded image size is the length of its own file, so a package appended to it
  // would start right at that offset.
  EXPECT_EQ(block.stubImageSize, static_cast<int32_t>(stub_.size()));
  EXPECT_EQ(ToHex(block.packageDigest), Hash(""));  // nothing appended yet
  EXPECT_EQ(block.barStep, 4.0);
  EXPECT_EQ(block.viewerName, "\\TRV-INFO.EXE");
  EXPECT_EQ(block.timeText, "00:58");
  EXPECT_EQ(block.dateText, "11-10-97");
  const std::vector<TestEntry> table = ThisBuildsTable();
  ASSERT_EQ(block.entries.size(), 6u);
  int32_t offset = 0;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(block.entries[i].name, table[i].name);
    EXPECT_EQ(block.entries[i].size, table[i].size);
    EXPECT_EQ(block.entries[i].packageOffset, offset);
    EXPECT_EQ(block.entries[i].kind, kFileEntry);
    offset += table[i].size;
  }
  // The sum of the six sizes, and so the length of the package this table calls for.
  EXPECT_EQ(offset, 45283);
  std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  EXPECT_EQ(std::memcmp(block.screenImage.data(), picture.data(), kTextBufferBytes), 0);
}

TEST_F(StubFileTest, WrittenFieldsReadBack) {
  auto place = FindReleaseBlock(stub_).value();
  BlockContents block = ReadBlock(stub_, place);
  block.stubImageSize = 1234;
  block.barStep = 2.5;
  block.viewerName = "\\GO.EXE";
  block.timeText = "12:00";
  block.dateText = "01-01-99";
  // This is the stored form, each character one higher and 1 as filler, so the field stands for
  // "AB".
  block.releaserField = {'B', 'C', 1, 1, 1, 1, 1, 1, 1, 1};
  // The numbers are the package offset and then the size: GO.EXE takes bytes 0 to 2, and SUB sits
  // at 3 with nothing of its own. Two entries replace six, so the count read back also shows that
  // the old ones are gone.
  block.entries = {{"GO.EXE", 0, 3, kFileEntry, kStreamEntry},
                   {"SUB", 3, 0, kDirectoryEntry, kStoredEntry}};
  block.package = {kLzmaPackage, 3, 0, 2, 1 << 16, 77, 3, 0xCBF43926u};
  WriteBlock(stub_, place, block);

  // Searches again instead of reusing place, which proves that writing left the block
  // recognisable.
  BlockContents back = ReadBlock(stub_, FindReleaseBlock(stub_).value());
  EXPECT_EQ(back.stubImageSize, 1234);
  EXPECT_EQ(back.barStep, 2.5);
  EXPECT_EQ(back.viewerName, "\\GO.EXE");
  EXPECT_EQ(back.timeText, "12:00");
  EXPECT_EQ(back.dateText, "01-01-99");
  EXPECT_EQ(back.releaserField, block.releaserField);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].name, "SUB");
  EXPECT_EQ(back.entries[1].kind, kDirectoryEntry);
  EXPECT_EQ(back.entries[1].packageOffset, 3);
  EXPECT_EQ(back.entries[0].storage, kStreamEntry);
  EXPECT_EQ(back.entries[1].storage, kStoredEntry);
  // Widened to long long, all eight fields go into one comparison, and the checksum, whose top bit
  // is set, stays positive.
  const BlockPackage& p = back.package;
  EXPECT_EQ(
      std::vector<long long>({p.form, p.literalContextBits, p.literalPositionBits, p.positionBits,
                              p.windowBytes, p.packedBytes, p.streamBytes, p.crc}),
      std::vector<long long>({kLzmaPackage, 3, 0, 2, 1 << 16, 77, 3, 0xCBF43926u}));
}

TEST(FindReleaseBlockTest, RefusesFilesWithoutExactlyOneBlock) {
  auto stub = ReadInputFile(SFX_STUB).value();
  auto place = FindReleaseBlock(stub).value();
  // Keeps just the bytes in front of the block.
  std::vector<uint8_t> none(stub.begin(), stub.begin() + place.offset);
  EXPECT_FALSE(FindReleaseBlock(none).ok());

  std::vector<uint8_t> otherLayout = stub;
  // The bytes before this one are left as they were, so it is the layout that causes the refusal.
  otherLayout[place.offset + 16] = 99;  // the layout version
  EXPECT_FALSE(FindReleaseBlock(otherLayout).ok());

  std::vector<uint8_t> two = stub;
  // The second block is copied from stub, since a vector must not insert a range of its own
  // elements.
  two.insert(two.end(), stub.begin() + place.offset,
             stub.begin() + place.offset + BlockBytes(place.tableCapacity));
  auto result = FindReleaseBlock(two);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("2 release blocks"), std::string::npos);
}

}  // namespace

namespace {

// The reader over bytes in memory, as the fuzzers call it: the sealed stub reads as an
// installer with an empty package, and a header that lies about the image is refused
// without reading past the bytes.
TEST(InstallerBytesTest, ExecutableHeadersThatLieAreRefused) {
  auto read = ReadInputFile(SFX_STUB);
  ASSERT_TRUE(read.ok()) << read.error();
  const std::vector<uint8_t> stub = std::move(read).value();
  auto whole = ReadInstallerBytes(stub, "STUB");
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole.value().stub.kind, StubKind::kHost);
  EXPECT_EQ(whole.value().stubImage.size(), stub.size());
  // The image covers the whole file, which leaves no bytes for a package.
  EXPECT_EQ(PackageBytesInFile(whole.value()), 0u);

  // Each call overwrites bytes in a fresh copy of the stub without changing its length, so a case
  // differs from a good file in one field alone. The value must fit inside the stub.
  auto patched = [&](size_t at, std::vector<uint8_t> value) {
    std::vector<uint8_t> bytes = stub;
    std::copy(value.begin(), value.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
  };
  // The 28 bytes of a bare MZ header: the page count at offset 4 is 0, and the header size at
  // offset 8 is 2 paragraphs of 16 bytes.
  const std::vector<uint8_t> mzOnly = {'M', 'Z', 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                                       0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> mzHugeHeader = mzOnly;
  mzHugeHeader[2] = 100;  // 100 bytes in the one page
  mzHugeHeader[4] = 1;
  mzHugeHeader[8] = 200;  // 3200 header bytes
  // The ELF cases patch one header field each. Byte 4 is the class, where 1 means 32-bit. Offset
  // 40 holds the position of the section headers, which little-endian 0, 0, 0, 0x40 moves to 1
  // GiB. Offset 54 is the size of one program header, 8 here where the 64-bit format has 56.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"no executable", {'h', 'i'}, "is no installer: it starts with neither an ELF nor an MZ"},
      {"a 32-bit ELF", patched(4, {1}), "not the 64-bit little-endian kind"},
      {"section headers past the end", patched(40, {0, 0, 0, 0x40}), "is cut short"},
      {"program headers of no known shape", patched(54, {8, 0}), "tables of an unknown shape"},
      {"an MZ header of no pages", mzOnly, "has an MZ header with no valid image size"},
      {"an MZ header larger than its image", mzHugeHeader, "larger than its image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto installer = ReadInstallerBytes(c.bytes, "X");
    ASSERT_FALSE(installer.ok());
    EXPECT_THAT(installer.error(), testing::HasSubstr(c.message));
  }
}

}  // namespace
