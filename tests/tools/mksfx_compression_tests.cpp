// Compressed installers from the real mksfx: what shrinks goes into the stream and the rest is
// stored, the real installer and extract install the sources byte for byte, a damaged stream
// stops at its entry, and the form follows the manifest and the command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "package/package_crc.h"
#include "tests/support/install_here.h"
#include "tests/support/pty_terminal.h"
#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Text of words from a small vocabulary: it shrinks to a fraction in the stream.
std::string TextBytes(size_t bytes, unsigned seed) {
  static const char* const kWords[] = {"installer", "release", "the",    "of", "file", "entry",
                                       "package",   "stream",  "window", "a",  "DOS",  "copy"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < bytes) {
    text += kWords[random() % 12];
    text += random() % 9 == 0 ? "\r\n" : " ";
  }
  return text.substr(0, bytes);
}

// The first bytes of a real x86-64 program, its ELF header with them: the builder filters it.
std::string ProgramBytes(size_t bytes) {
  const std::string program = TempFolder::ReadFileBytes("/usr/bin/bash");
  EXPECT_GE(program.size(), bytes);
  return program.substr(0, bytes);
}

std::vector<ReleaseItem> TextAndNoise() {
  return {FileItem("README.TXT", TextBytes(30000, 1)),
          FileItem("TOOL.ELF", ProgramBytes(40000)),
          FileItem("NOISE.BIN", SampleBytes(20000, 2)),  // already as dense as it gets
          FileItem("WORDS.DO_", TextBytes(5000, 3)),     // word-encoded: each byte a word
          FileItem("VIEW.EXE", "#!/bin/sh\n" + TextBytes(2000, 4)),
          DirectoryItem("DOCS"),
          FileItem("NOTES.TXT", TextBytes(12000, 5)),
          FileItem("EMPTY.TXT", "")};
}

// What the release installs, by path below the destination.
std::map<std::string, std::string> Installed(const std::vector<ReleaseItem>& items) {
  std::map<std::string, std::string> tree;
  std::string folder;
  for (const ReleaseItem& item : items) {
    if (item.directory) {
      folder = item.name + "/";
      continue;
    }
    std::string name = item.name;
    if (name.back() == '_') name.back() = 'C';
    tree[folder + name] = item.content;
  }
  return tree;
}

// The files below root, by path.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      tree[fs::relative(entry.path(), root).string()] = TempFolder::ReadFileBytes(entry.path());
  return tree;
}

BlockContents BlockOf(const std::string& installer) {
  std::vector<uint8_t> bytes(installer.begin(), installer.end());
  auto place = FindReleaseBlock(bytes);
  EXPECT_TRUE(place.ok()) << place.error();
  return place.ok() ? ReadBlock(bytes, place.value()) : BlockContents{};
}

class MksfxCompressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteRelease(release_, TextAndNoise());
    ASSERT_EQ(BuildRelease(release_, "INSTALL.EXE", "lzma").exitCode, 0);
    ASSERT_EQ(BuildRelease(release_, "STORED.EXE", "none").exitCode, 0);
  }
  std::string Installer() const { return release_.Path("INSTALL.EXE").string(); }

  TempFolder release_;
  TempFolder work_;
};

TEST_F(MksfxCompressionTest, WhatShrinksGoesInTheStreamAndTheRestIsStored) {
  const std::string installer = release_.Read("INSTALL.EXE");
  const BlockContents b = BlockOf(installer);
  EXPECT_EQ(b.package.form, kLzmaPackage);
  std::vector<std::string> stored, streamed, filtered;
  for (const BlockEntry& e : b.entries)
    if (e.kind == kFileEntry)
      (e.storage == kStreamEntry           ? streamed
       : e.storage == kFilteredStreamEntry ? filtered
                                           : stored)
          .push_back(e.name);
  EXPECT_THAT(stored, testing::ElementsAre("NOISE.BIN"));
  EXPECT_THAT(streamed, testing::ElementsAre("README.TXT", "WORDS.DO_", "VIEW.EXE", "NOTES.TXT",
                                             "EMPTY.TXT"));
  EXPECT_THAT(filtered, testing::ElementsAre("TOOL.ELF"));  // the x86 program, and no other
  // The stored entry first in the package, as it is; the stream behind it.
  const std::string noise = SampleBytes(20000, 2);
  EXPECT_EQ(installer.substr(static_cast<size_t>(b.stubImageSize), noise.size()), noise);
  EXPECT_EQ(installer.size(),
            static_cast<size_t>(b.stubImageSize) + noise.size() + b.package.packedBytes);
  EXPECT_EQ(b.package.streamBytes, 30000 + 40000 + 2 * 5000 + 2010 + 12000);
  // The text shrinks to well under half; the noise costs what it weighs.
  const size_t storedBytes = release_.Read("STORED.EXE").size() - b.stubImageSize;
  EXPECT_LT(installer.size() - b.stubImageSize, noise.size() + (storedBytes - noise.size()) / 2);
  const std::string crcOf = installer.substr(static_cast<size_t>(b.stubImageSize));
  EXPECT_EQ(b.package.crc, PackageCrcValue(UpdatePackageCrc(
                               kPackageCrcStart, reinterpret_cast<const uint8_t*>(crcOf.data()),
                               static_cast<uint32_t>(crcOf.size()))));

  ToolRun verify = RunTool({MKSFX, "verify", Installer()});
  EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
  ToolRun list = RunTool({MKSFX, "list", "--json", Installer()});
  EXPECT_THAT(list.standardOutput, HasSubstr("\"package_form\": \"lzma\""));
  EXPECT_THAT(list.standardOutput,
              HasSubstr("\"name\": \"NOISE.BIN\", \"kind\": \"file\", \"offset\": 0, \"size\": "
                        "20000, \"installed_size\": 20000, \"storage\": \"stored\""));
  EXPECT_THAT(list.standardOutput,
              HasSubstr("\"name\": \"WORDS.DO_\", \"kind\": \"file\", \"offset\": 70000, "
                        "\"size\": 10000, \"installed_size\": 5000, \"storage\": \"stream\""));
  EXPECT_THAT(list.standardOutput,
              HasSubstr("\"name\": \"TOOL.ELF\", \"kind\": \"file\", \"offset\": 30000, "
                        "\"size\": 40000, \"installed_size\": 40000, \"storage\": \"filtered "
                        "stream\""));
  ToolRun text = RunTool({MKSFX, "list", Installer()});
  EXPECT_THAT(text.standardOutput, HasSubstr("% of the 109010 bytes it installs"));
  EXPECT_THAT(text.standardOutput, HasSubstr("NOTES.TXT (in the stream)"));
  EXPECT_THAT(text.standardOutput, HasSubstr("TOOL.ELF (in the stream, x86-filtered)"));
}

// The real installer in a terminal and extract, each into a folder of its own.
TEST_F(MksfxCompressionTest, TheInstallerAndExtractInstallTheSourcesByteForByte) {
  fs::create_directories(work_.Path("BY-INSTALLER"));
  ASSERT_EQ(InstallHere(Installer(), work_.Path("BY-INSTALLER").string()), "");

  ToolRun extract = RunTool({MKSFX, "extract", Installer(), "-C", work_.Path("BY-MKSFX").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;

  const auto expected = Installed(TextAndNoise());
  EXPECT_TRUE(FilesBelow(work_.Path("BY-INSTALLER")) == expected);
  EXPECT_TRUE(FilesBelow(work_.Path("BY-MKSFX")) == expected);
}

TEST(MksfxCompressionForm, IncompressibleFilesAreStoredAsTheyAre) {
  TempFolder release;
  const std::vector<ReleaseItem> items = {FileItem("A.BIN", SampleBytes(30000, 7)),
                                          FileItem("VIEW.EXE", HostProgramBytes(9000, 8))};
  WriteRelease(release, items);
  ASSERT_EQ(BuildRelease(release, "INSTALL.EXE", "lzma").exitCode, 0);
  const std::string installer = release.Read("INSTALL.EXE");
  const BlockContents b = BlockOf(installer);
  EXPECT_EQ(b.package.form, kStoredPackage);
  EXPECT_EQ(installer.substr(static_cast<size_t>(b.stubImageSize)),
            items[0].content + items[1].content);
}

// compression in the manifest, and --compression over it.
TEST(MksfxCompressionForm, TheManifestChoosesAndTheCommandLineOverrides) {
  TempFolder release;
  WriteRelease(release, TextAndNoise(),
               "releaser = \"T\"\ndate = \"1\"\ntime = \"2\"\nviewer = '\\VIEW.EXE'\n"
               "compression = \"none\"\n");
  const std::string manifest = release.Path("release.toml").string();
  ASSERT_EQ(RunTool({MKSFX, "build", manifest, "-o", release.Path("A").string()}).exitCode, 0);
  ASSERT_EQ(
      RunTool({MKSFX, "build", manifest, "-o", release.Path("B").string(), "--compression", "lzma"})
          .exitCode,
      0);
  EXPECT_EQ(BlockOf(release.Read("A")).package.form, kStoredPackage);
  EXPECT_EQ(BlockOf(release.Read("B")).package.form, kLzmaPackage);

  release.Write("bad.toml",
                "releaser = \"T\"\ndate = \"1\"\ntime = \"2\"\nviewer = '\\V'\n"
                "compression = \"zip\"\n");
  ToolRun bad = RunTool(
      {MKSFX, "build", release.Path("bad.toml").string(), "-o", release.Path("C").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_THAT(bad.standardError, HasSubstr("\"compression\" must be \"lzma\" or \"none\""));
}

// A stream damaged after the build with the CRC recorded anew, so that only the decoder can
// tell: verify names the entry where the stream goes wrong, and the engine stops there with a
// short read, nothing written past it. (A stream entry before it has its size, but LZMA finds
// damage only some way on, so its bytes may be off: the CRC is what keeps damage out.)
TEST_F(MksfxCompressionTest, ADamagedStreamStopsInItsEntry) {
  std::string installer = release_.Read("INSTALL.EXE");
  std::vector<uint8_t> bytes(installer.begin(), installer.end());
  const BlockPlace place = FindReleaseBlock(bytes).value();
  BlockContents b = ReadBlock(bytes, place);
  bytes[bytes.size() - static_cast<size_t>(b.package.packedBytes) * 2 / 5] ^= 0x55;
  const auto stub = static_cast<size_t>(b.stubImageSize);
  b.package.crc = PackageCrcValue(UpdatePackageCrc(kPackageCrcStart, bytes.data() + stub,
                                                   static_cast<uint32_t>(bytes.size() - stub)));
  WriteBlock(std::span<uint8_t>(bytes.data(), stub), place, b);
  release_.Write("BAD.EXE", std::string(bytes.begin(), bytes.end()));

  ToolRun verify = RunTool({MKSFX, "verify", release_.Path("BAD.EXE").string()});
  EXPECT_EQ(verify.exitCode, 1);
  const std::string said = "the stream is damaged in entry ";
  const size_t at = verify.standardError.find(said);
  ASSERT_NE(at, std::string::npos) << verify.standardError;
  const size_t damaged = std::stoul(verify.standardError.substr(at + said.size()));
  // The program packs to most of the stream: the damage lies in its part, filtered.
  EXPECT_EQ(b.entries.at(damaged - 1).storage, kFilteredStreamEntry);

  ToolRun extract = RunTool({MKSFX, "extract", "--no-verify", release_.Path("BAD.EXE").string(),
                             "-C", work_.Path("OUT").string()});
  EXPECT_EQ(extract.exitCode, 1);
  EXPECT_THAT(extract.standardError, HasSubstr("100"));
  const auto got = FilesBelow(work_.Path("OUT"));
  const std::vector<ReleaseItem> items = TextAndNoise();
  std::string folder;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].directory) {
      folder = items[i].name + "/";
      continue;
    }
    std::string name = folder + items[i].name;
    if (name.back() == '_') name.back() = 'C';
    SCOPED_TRACE(name);
    if (i + 1 < damaged) {
      ASSERT_TRUE(got.count(name));
      EXPECT_EQ(got.at(name).size(), items[i].content.size());
      if (name == "NOISE.BIN") {
        EXPECT_TRUE(got.at(name) == items[i].content);  // stored
      }
    } else if (i + 1 == damaged) {
      if (got.count(name)) {
        EXPECT_LE(got.at(name).size(), items[i].content.size());
      }
    } else {
      EXPECT_FALSE(got.count(name));
    }
  }
}

// The DOS stub declares no un-filtering: its installers keep every entry as it is.
TEST_F(MksfxCompressionTest, OnlyAStubThatUnfiltersGetsFilteredEntries) {
  ToolRun dos = RunTool({MKSFX, "build", release_.Path("release.toml").string(), "--target", "dos",
                         "--accept-any-viewer", "-o", release_.Path("DOS.EXE").string()});
  ASSERT_EQ(dos.exitCode, 0) << dos.standardError;
  const BlockContents b = BlockOf(release_.Read("DOS.EXE"));
  EXPECT_FALSE(b.decoder.unfilters);
  EXPECT_TRUE(BlockOf(release_.Read("INSTALL.EXE")).decoder.unfilters);
  EXPECT_EQ(b.package.form, kLzmaPackage);
  for (const BlockEntry& e : b.entries) EXPECT_NE(e.storage, kFilteredStreamEntry) << e.name;

  // Marked filtered all the same, an entry is one the DOS stub would refuse: verify says so.
  std::string installer = release_.Read("DOS.EXE");
  std::vector<uint8_t> bytes(installer.begin(), installer.end());
  const BlockPlace place = FindReleaseBlock(bytes).value();
  BlockContents marked = ReadBlock(bytes, place);
  for (BlockEntry& e : marked.entries)
    if (e.name == "TOOL.ELF") e.storage = kFilteredStreamEntry;
  WriteBlock(std::span<uint8_t>(bytes.data(), static_cast<size_t>(marked.stubImageSize)), place,
             marked);
  release_.Write("MARKED.EXE", std::string(bytes.begin(), bytes.end()));
  ToolRun verify = RunTool({MKSFX, "verify", release_.Path("MARKED.EXE").string()});
  EXPECT_EQ(verify.exitCode, 1);
  EXPECT_THAT(verify.standardError,
              HasSubstr("(\"TOOL.ELF\"): x86-filtered, which this stub does not un-filter"));
}

// On a terminal, one line says what was built; -q and a pipe keep it quiet.
TEST_F(MksfxCompressionTest, ABuildOnATerminalEndsWithOneSummaryLine) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.Start({MKSFX, "build", release_.Path("release.toml").string(), "-o",
                              release_.Path("AGAIN.EXE").string()}))
      << terminal.Error();
  ASSERT_TRUE(terminal.WaitForExit().ended);
  const size_t installer = release_.Read("AGAIN.EXE").size();
  EXPECT_THAT(terminal.Received(),
              testing::MatchesRegex(".*AGAIN.EXE: 8 entries \\(6 compressed\\), 109,010 bytes "
                                    "installed, installer [0-9,]+ bytes \\(package [0-9,]+ "
                                    "bytes, [0-9.]+% of those installed\\)\r\n.*"));
  auto grouped = [](size_t n) {
    std::string digits = std::to_string(n);
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
  };
  EXPECT_THAT(terminal.Received(), HasSubstr("installer " + grouped(installer) + " bytes"));
  // The ratio is the package's, whatever the stub's size: the stub is no part of it.
  const uint64_t package = installer - BlockOf(release_.Read("AGAIN.EXE")).stubImageSize;
  char ratio[64];
  std::snprintf(ratio, sizeof ratio, "(package %s bytes, %.1f%% of those installed)",
                grouped(package).c_str(), 100.0 * static_cast<double>(package) / 109010.0);
  EXPECT_THAT(terminal.Received(), HasSubstr(ratio));

  PtyTerminal quiet;
  ASSERT_TRUE(quiet.Start({MKSFX, "build", "-q", release_.Path("release.toml").string(), "-o",
                           release_.Path("QUIET.EXE").string()}))
      << quiet.Error();
  ASSERT_TRUE(quiet.WaitForExit().ended);
  EXPECT_THAT(quiet.Received(), testing::Not(HasSubstr("bytes installed")));
  ToolRun piped = RunTool({MKSFX, "build", release_.Path("release.toml").string(), "-o",
                           release_.Path("PIPED.EXE").string()});
  EXPECT_EQ(piped.standardOutput, "");
}

}  // namespace
