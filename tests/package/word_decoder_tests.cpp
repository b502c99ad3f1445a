// The word decoder on real files in the current directory of a temporary drive C:.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "package/word_decoder.h"
#include "platform/io_check.h"
#include "platform/testing/test_machine.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_drive.h"

namespace {

// The rule as stated: subtract 255 while the signed value is above 255, keep the low byte.
uint8_t ByRepeatedSubtraction(int16_t word) {
  int v = word;
  while (v > 255) v -= 255;
  return static_cast<uint8_t>(v & 0xFF);
}

std::string Words(const std::vector<uint16_t>& words) {
  std::string s;
  for (uint16_t w : words) {
    s += static_cast<char>(w & 0xFF);
    s += static_cast<char>(w >> 8);
  }
  return s;
}

// n bytes of a source whose words decode to "abcd...": byte k of the output is 'a' + k % 26.
std::string SourceOfBytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(i % 2 == 0 ? 'a' + (i / 2) % 26 : 0);
  return s;
}

std::string Letters(size_t n) {
  std::string s;
  for (size_t k = 0; k < n; ++k) s += static_cast<char>('a' + k % 26);
  return s;
}

class WordDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    drive.MakeDirectory("WORK");
    ASSERT_EQ(chdir(drive.HostPath("WORK").c_str()), 0);
  }

  void Decode(const std::string& source) {
    drive.WriteFile("WORK/DATA.BI_", source);
    DecodeWordFile(Lit("DATA.BI_"), Lit("DATA.BIC"));
  }

  ChildResult DecodeInChild() {
    return RunInChild([] { DecodeWordFile(Lit("DATA.BI_"), Lit("DATA.BIC")); });
  }

  TempDrive drive;
  PrivateMounts mounts;  // after the drive: unmounted before it goes
};

TEST_F(WordDecoderTest, WordsGiveTheirBytes) {
  Decode(Words({65, 320, 256, 510, 511, 32767, 0, 0xFF41}));
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BIC"), std::string("\x41\x41\x01\xFF\x01\x7F\x00\x41", 8));
}

TEST_F(WordDecoderTest, EveryWordFollowsTheSubtractionRule) {
  std::vector<uint16_t> all;
  std::string expected;
  for (uint32_t w = 0; w <= 0xFFFF; ++w) {
    all.push_back(static_cast<uint16_t>(w));
    expected += static_cast<char>(ByRepeatedSubtraction(static_cast<int16_t>(w)));
  }
  Decode(Words(all));  // 32 full blocks
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BIC"), expected);
}

TEST_F(WordDecoderTest, OutputIsHalfTheSourceWithAnOddByteDropped) {
  const size_t sizes[] = {0, 1, 2, 4096, 4097, 4098, 8193};
  for (size_t size : sizes) {
    Decode(SourceOfBytes(size));
    EXPECT_EQ(drive.ReadFile("WORK/DATA.BIC"), Letters(size / 2)) << size << " bytes";
    EXPECT_FALSE(drive.Exists("WORK/DATA.BI_")) << size << " bytes";
    EXPECT_FALSE(drive.Exists("WORK/TEMPUNP.TMP")) << size << " bytes";
  }
}

TEST_F(WordDecoderTest, StaleScratchFileIsOverwritten) {
  drive.WriteFile("WORK/TEMPUNP.TMP", std::string(10000, 'x'));
  Decode(SourceOfBytes(8));
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BIC"), "abcd");
  EXPECT_FALSE(drive.Exists("WORK/TEMPUNP.TMP"));
}

TEST_F(WordDecoderTest, EarlierOutputFileIsReplaced) {
  drive.WriteFile("WORK/DATA.BIC", "from an earlier installation, and longer");
  drive.WriteFile("WORK/DATA.BI_", SourceOfBytes(8));
  ChildResult result = DecodeInChild();  // a rename onto the old file would end the program
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BIC"), "abcd");
}

void ExpectRunError(const ChildResult& result, int code) {
  EXPECT_EQ(result.exitCode, code) << result.standardOutput;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  EXPECT_EQ(result.standardOutput.rfind(prefix, 0), 0u) << result.standardOutput;
}

TEST_F(WordDecoderTest, MissingSourceEndsBeforeTheScratchFileExists) {
  ExpectRunError(DecodeInChild(), kFileNotFound);
  EXPECT_FALSE(drive.Exists("WORK/TEMPUNP.TMP"));
}

// The scratch file goes with the failed run; the source and the older output stay.
TEST_F(WordDecoderTest, OutputThatCannotBeErasedEndsWithTheSourceInPlace) {
  drive.MakeDirectory("WORK/DATA.BIC");  // a directory is no file to erase
  drive.WriteFile("WORK/DATA.BI_", SourceOfBytes(8));
  ExpectRunError(DecodeInChild(), kAccessDenied);
  EXPECT_FALSE(drive.Exists("WORK/TEMPUNP.TMP"));
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BI_"), SourceOfBytes(8));
  EXPECT_TRUE(drive.Exists("WORK/DATA.BIC"));
}

// The partial scratch file holds the very space that ran out: it goes.
TEST_F(WordDecoderTest, FullDiskEndsWith101AndErasesThePartialScratchFile) {
  if (!mounts.SmallFileSystem(drive.HostPath("WORK"), 64 * 1024))
    GTEST_SKIP() << "no small file system can be mounted here";
  ASSERT_EQ(chdir(drive.HostPath("WORK").c_str()), 0);  // the mount, not the directory beneath it
  // 48 KiB of words fit; their 24 KiB of bytes do not fit beside them.
  drive.WriteFile("WORK/DATA.BI_", SourceOfBytes(48 * 1024));
  ExpectRunError(DecodeInChild(), kShortWrite);
  EXPECT_FALSE(drive.Exists("WORK/TEMPUNP.TMP"));
  EXPECT_EQ(drive.ReadFile("WORK/DATA.BI_"), SourceOfBytes(48 * 1024));
  EXPECT_FALSE(drive.Exists("WORK/DATA.BIC"));
}

}  // namespace
