// A name with control characters in it reaches no terminal as it is: every command shows it
// with the code page 437 glyphs the installer would draw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/installers/installer_digests.h"
#include "tools/installers/release_block_io.h"

namespace {

using testing::HasSubstr;

// ESC [ 2 J would clear the terminal; ESC is drawn as a left arrow.
constexpr char kClearingName[] = "A\x1b[2JB.TXT";
constexpr char kShownName[] = "A\u2190[2JB.TXT";

bool ActsOnATerminal(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\n') || u == 0x7F;
  });
}

// Each command says the name, as glyphs, and nothing a terminal would act on.
void ExpectEachShowsTheGlyphs(const std::vector<std::vector<std::string>>& commands) {
  for (const auto& command : commands) {
    SCOPED_TRACE(command[1] + " " + command[2]);
    ToolRun run = RunTool(command);
    const std::string said = run.standardOutput + run.standardError;
    EXPECT_FALSE(ActsOnATerminal(said)) << said;
    EXPECT_THAT(said, HasSubstr(kShownName));
  }
}

TEST(MksfxNamesShownTest, EveryCommandShowsAControlCharacterAsItsGlyph) {
  TempFolder release;
  WriteRelease(release, MixedRelease());
  ASSERT_EQ(BuildRelease(release).exitCode, 0);
  // An installer whose first entry has the name, its digests recorded again.
  const std::string built = release.Read("INSTALL.EXE");
  std::vector<uint8_t> bytes(built.begin(), built.end());
  const BlockPlace place = FindReleaseBlock(bytes).value();
  BlockContents block = ReadBlock(bytes, place);
  block.entries[0].name = kClearingName;
  WriteBlock(bytes, place, block);
  StoreStubImageDigests(std::span<uint8_t>(bytes.data(), block.stubImageSize), place);
  release.Write("NAMED.EXE", std::string(bytes.begin(), bytes.end()));
  const std::string installer = release.Path("NAMED.EXE").string();
  // The same name in a manifest and in a folder.
  TempFolder manifest;
  WriteRelease(manifest, {FileItem("A\\u001b[2JB.TXT", "x"), FileItem("VIEW.EXE", "v")});
  TempFolder folder;
  folder.Write(std::string("REL/") + kClearingName, "x");
  folder.Write("REL/VIEW.EXE", "v");

  const std::vector<std::vector<std::string>> commands = {
      {MKSFX, "list", installer},
      {MKSFX, "list", "--json", installer},
      {MKSFX, "verify", installer},
      {MKSFX, "extract", installer, "-C", release.Path("OUT").string()},
      {MKSFX, "build", manifest.Path("release.toml").string(), "-o",
       manifest.Path("OUT.EXE").string()},
      {MKSFX, "build", "--from", folder.Path("REL").string(), "-o",
       folder.Path("OUT.EXE").string()},
  };
  ExpectEachShowsTheGlyphs(commands);
}

// Paths are names too: one the user typed, or a shell's wildcard found in a folder that
// someone else fills, comes back in messages as every command's glyphs as well.
TEST(MksfxNamesShownTest, EveryCommandShowsAControlCharacterInAPathAsItsGlyph) {
  TempFolder release;
  WriteRelease(release, MixedRelease());
  ASSERT_EQ(BuildRelease(release).exitCode, 0);
  std::filesystem::copy_file(release.Path("INSTALL.EXE"), release.Path(kClearingName));
  const std::string named = release.Path(kClearingName).string();
  const std::string missing = release.Path(std::string("GONE/") + kClearingName).string();
  const std::string installer = release.Path("INSTALL.EXE").string();

  const std::vector<std::vector<std::string>> commands = {
      {MKSFX, "list", named},
      {MKSFX, "verify", named},
      {MKSFX, "extract", installer, "-C", named},  // a file, no folder
      {MKSFX, "preview", installer, "-o", missing},
      {MKSFX, "record", installer, "-o", missing},
      {MKSFX, "picture", "check", missing},
      {MKSFX, "build", missing, "-o", release.Path("OUT.EXE").string()},
      {MKSFX, "picture", missing},  // a mistake in the command line
  };
  ExpectEachShowsTheGlyphs(commands);
}

}  // namespace
