// The engine over a package with a stream made by liblzma: stored entries from the package's
// start, stream entries decoded in table order into their own files, and a stream that gives
// fewer or more bytes than the table says, or reaches past its window, ending the run with a
// short read in unpacking, nothing written past the entry it went wrong in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "package/unpack.h"
#include "platform/testing/test_machine.h"
#include "release/release_block.h"
#include "tests/support/raw_lzma.h"
#include "tests/support/temp_drive.h"

namespace {

ReleaseBlock streamBlock;  // static: too big for the stack

struct Item {
  std::string name;
  std::string bytes;  // as the entry writes them
  bool inStream;
};

// Text that repeats itself from far back, so matches reach across a small window's edge.
std::string Text(size_t bytes, unsigned seed) {
  std::string line, text;
  for (unsigned i = 0; i < 60; ++i) line += static_cast<char>('a' + (i * seed) % 26);
  while (text.size() < bytes) text += line + std::to_string(text.size() % 7) + "\r\n";
  return text.substr(0, bytes);
}

std::string Noise(size_t bytes, uint32_t seed) {
  std::string s(bytes, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

class UnpackStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineReset();
    drive.MakeDirectory("START");
    drive.MakeDirectory("DEST");
    ASSERT_EQ(chdir(drive.HostPath("START").c_str()), 0);
    items = {{"README.TXT", Text(9000, 3), true},
             {"NOISE.BIN", Noise(5000, 7), false},
             {"WORDS.DO_", "", true},
             {"EMPTY.TXT", "", true},
             // Its noise repeats 6,000 bytes on: a match from farther back than 4 KiB.
             {"LAST.TXT", Text(20000, 5) + Noise(6000, 9) + Noise(6000, 9), true},
             {"TAIL.BIN", Noise(100, 13), false}};
    for (unsigned char c : Text(3000, 11))
      items[2].bytes += std::string{static_cast<char>(c), '\0'};
  }

  // The block and TEMPINST.TRV for items, the stream of what the stream entries decode to
  // with extraBytes more (or, below 0, fewer), encoded with windowBytes and the block saying
  // blockWindow.
  void Write(int extraBytes = 0, uint32_t windowBytes = 1u << 16, uint32_t blockWindow = 1u << 16) {
    std::memset(&streamBlock, 0, sizeof streamBlock);
    streamBlock.tableCapacity = kTableCapacity;
    std::string stored, decoded;
    for (const Item& item : items) {
      FileEntry& e = streamBlock.table[streamBlock.entryCount++];
      Assign(e.name, Lit(item.name.c_str()));
      e.kind = kFileEntry;
      e.size = static_cast<int32_t>(item.bytes.size());
      e.storage = item.inStream ? kStreamEntry : kStoredEntry;
      std::string& part = item.inStream ? decoded : stored;
      e.packageOffset = static_cast<int32_t>(part.size());
      part += item.bytes;
    }
    std::string streamed = decoded;
    if (extraBytes > 0) streamed += std::string(static_cast<size_t>(extraBytes), 'x');
    if (extraBytes < 0) streamed.resize(streamed.size() - static_cast<size_t>(-extraBytes));
    RawLzmaOptions options;
    options.literalContextBits = 2;
    options.windowBytes = windowBytes;
    auto stream = RawLzmaEncode(std::vector<uint8_t>(streamed.begin(), streamed.end()), options);
    ASSERT_TRUE(stream.has_value());
    streamBlock.packageForm = kLzmaPackage;
    streamBlock.literalContextBits = 2;
    streamBlock.positionBits = 2;
    streamBlock.windowBytes = blockWindow;
    streamBlock.packedBytes = static_cast<int32_t>(stream->size());
    streamBlock.streamBytes = static_cast<int32_t>(decoded.size());
    drive.WriteFile("START/TEMPINST.TRV", stored + std::string(stream->begin(), stream->end()));
  }

  // The installed name of item i.
  std::string Installed(size_t i) const {
    std::string name = items[i].name;
    if (name.back() == '_') name.back() = 'C';
    return "DEST/" + name;
  }
  std::string Plain(size_t i) const {
    if (items[i].name.back() != '_') return items[i].bytes;
    std::string plain;
    for (size_t k = 0; k < items[i].bytes.size(); k += 2) plain += items[i].bytes[k];
    return plain;
  }

  TempDrive drive;
  std::vector<Item> items;
  NullUnpackObserver observer;
};

TEST_F(UnpackStreamTest, StoredAndStreamEntriesInstallByteForByte) {
  // A 4 KiB window: the texts' matches reach back past its edge, and across entries.
  Write(0, 4096, 4096);
  ChildResult result = RunInChild([this] { Unpack(streamBlock, Lit("C:\\DEST"), observer); });
  ASSERT_EQ(result.exitCode, 0) << result.standardOutput;
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_TRUE(drive.ReadFile(Installed(i)) == Plain(i)) << i;
  EXPECT_FALSE(drive.Exists("DEST/WORDS.DO_"));
  EXPECT_FALSE(drive.Exists("START/TEMPINST.TRV"));
}

TEST_F(UnpackStreamTest, AStreamThatDoesNotMatchTheTableEndsWithAShortRead) {
  struct Case {
    const char* what;
    int extraBytes;
    uint32_t windowBytes;
    uint32_t blockWindow;
    size_t wrongAt;  // the entry where the run stops (its index), items.size(): at the end
  };
  const Case cases[] = {
      {"a stream 100 bytes short", -100, 1u << 16, 1u << 16, 4},
      {"a stream a byte long", 1, 1u << 16, 1u << 16, 6},
      {"a match from farther back than the block's window", 0, 1u << 16, 4096, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(drive.HostPath("DEST"));
    drive.MakeDirectory("DEST");
    Write(c.extraBytes, c.windowBytes, c.blockWindow);

    ChildResult result = RunInChild([this] { Unpack(streamBlock, Lit("C:\\DEST"), observer); });

    EXPECT_EQ(result.exitCode, 100);
    EXPECT_THAT(result.standardOutput,
                testing::MatchesRegex("Runtime error 100 at package/unpack\\.cpp:[0-9]+\\.\n"));
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(items[i].name);
      if (i < c.wrongAt) {
        EXPECT_TRUE(drive.Exists(Installed(i)));
      } else if (i > c.wrongAt) {
        EXPECT_FALSE(drive.Exists(Installed(i)));  // nothing past the entry at fault
      } else if (i == c.wrongAt && drive.Exists(Installed(i))) {
        EXPECT_LE(drive.ReadFile(Installed(i)).size(), items[i].bytes.size());
      }
    }
  }
}

}  // namespace
