// `mksfx build` takes only a viewer the installer can start: a DOS installer a .EXE with an
// MZ header or a .COM, a host installer an ELF program or #! script it makes executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/common/input_file.h"
#include "tools/installers/release_block_io.h"

namespace {

using testing::HasSubstr;

// A DOS build looks for the MZ at the start of a .EXE, and a host build uses it to say that the
// file is an MS-DOS program.
const std::string kDosProgram = "MZ" + SampleBytes(200, 7);
// The #! is what makes this text a program for a host build. Under a .EXE name it is refused by a
// DOS build.
const std::string kHostScript = "#!/bin/sh\necho viewer\n";

// Gives the path beside the mksfx binary without looking whether the file exists, so the tests
// check that before each DOS build.
std::string DosStub() {
  return (std::filesystem::path(MKSFX).parent_path() / "SFXSTUB.EXE").string();
}

// A release of a readme and the viewer, built for target ("host" or "dos").
ToolRun BuildWithViewer(const TempFolder& folder, const std::string& target,
                        const std::string& name, const std::string& bytes,
                        std::vector<std::string> more = {}) {
  // The viewer is the second item, which is why refusals are expected to name entry 2. Its name
  // stands in a single-quoted TOML string, where the backslash is an ordinary character and needs
  // no escape.
  WriteRelease(
      folder, {FileItem("README.TXT", "read me\r\n"), FileItem(name, bytes)},
      "releaser = \"T\"\ndate = \"01-01-99\"\ntime = \"10:00\"\nviewer = '\\" + name + "'\n");
  std::vector<std::string> argv = {
      MKSFX,      "build", folder.Path("release.toml").string(), "-o", folder.Path("OUT").string(),
      "--target", target};
  // Extra options go last, after the target. There are none by default.
  argv.insert(argv.end(), more.begin(), more.end());
  return RunTool(argv);
}

// Each refused viewer goes through four steps: the plain build refuses it, --accept-any-viewer
// builds it, a plain verify objects with the same words, and verify with the option passes.
TEST(MksfxViewerTest, EachTargetTakesOnlyWhatItCanStart) {
  // The host stub is itself an ELF program, so it doubles as the sample of a viewer that a host
  // installer can start.
  const std::string elf = TempFolder::ReadFileBytes(SFX_STUB);
  struct Case {
    const char* target;
    const char* name;
    // A std::string because the ELF sample holds zero bytes, which would end a C string early.
    std::string bytes;
    const char* refusal;  // empty when taken
  };
  // Name and content both count. The same script is taken as VIEW.BAT but refused as VIEW.SH,
  // which would be installed without the permission to run. A .COM has no header to check, so four
  // bytes of code are enough, but an empty one is refused.
  const std::vector<Case> cases = {
      {"host", "VIEW.EXE", elf, ""},
      {"host", "VIEW.BAT", kHostScript, ""},
      {"host", "VIEW.EXE", kDosProgram,
       "viewer VIEW.EXE is an MS-DOS program; a host installer's viewer must be a program of "
       "this machine: an ELF executable, or a script starting with #!"},
      {"host", "VIEW.EXE", "plain text", "viewer VIEW.EXE is no program of this machine"},
      {"host", "VIEW.SH", kHostScript,
       "viewer VIEW.SH would be installed without the permission to run"},
      {"host", "VIEW.EXE", "", "viewer VIEW.EXE is an empty file, no program"},
      {"dos", "VIEW.EXE", kDosProgram, ""},
      {"dos", "VIEW.COM", "\xB4\x4C\xCD\x21", ""},
      {"dos", "VIEW.BAT", "echo hello\r\n",
       "viewer VIEW.BAT cannot be started by a DOS installer: it starts only .EXE and .COM "
       "programs (a .BAT file needs the command interpreter, which it does not run)"},
      {"dos", "VIEW.EXE", kHostScript,
       "viewer VIEW.EXE is no DOS program: an .EXE file starts "
       "with \"MZ\""},
      {"dos", "VIEW.EXE", elf, "is no DOS program"},
      {"dos", "VIEW.COM", "", "is an empty file"},
  };
  const bool dosStub = std::filesystem::exists(DosStub());
  for (const Case& c : cases) {
    if (std::string(c.target) == "dos" && !dosStub) continue;  // no DOS build on this machine
    // Several cases share a target and a name, so the trace adds the first bytes. It stops at 12
    // because the ELF sample is a whole program; substr takes shorter and empty contents as they
    // are.
    SCOPED_TRACE(std::string(c.target) + " " + c.name + " " + c.bytes.substr(0, 12));
    TempFolder folder;
    ToolRun run = BuildWithViewer(folder, c.target, c.name, c.bytes);
    // An empty refusal marks a viewer that is taken: the build must succeed, and verify must pass
    // without any option.
    if (*c.refusal == 0) {
      EXPECT_EQ(run.exitCode, 0) << run.standardError;
      EXPECT_EQ(RunTool({MKSFX, "verify", folder.Path("OUT").string()}).exitCode, 0);
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.refusal));
    // The build names the viewer's entry and its line in the manifest.
    EXPECT_THAT(run.standardError,
                HasSubstr(std::string("entry 2 (\"") + c.name + "\", line 10): viewer " + c.name));
    EXPECT_THAT(run.standardError, HasSubstr("--accept-any-viewer takes it"));
    // Checked before the second build, which writes OUT in the same folder.
    EXPECT_FALSE(folder.Exists("OUT"));
    // Told to, the build takes it; verify then finds the same, unless told so too.
    run = BuildWithViewer(folder, c.target, c.name, c.bytes, {"--accept-any-viewer"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    ToolRun verify = RunTool({MKSFX, "verify", folder.Path("OUT").string()});
    // The option is not remembered in the installer: a build that was told to accept the viewer
    // still fails a plain verify.
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_THAT(verify.standardError, HasSubstr(c.refusal));
    verify = RunTool({MKSFX, "verify", "--accept-any-viewer", folder.Path("OUT").string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
  }
}

// --from picks the one file at the folder's top that the target can start.
TEST(MksfxViewerTest, TheDefaultViewerIsTheOneTheTargetCanStart) {
  TempFolder folder;
  folder.Write("REL/README.TXT", "read me\r\n");
  folder.Write("REL/SETUP.BAT", kHostScript);
  folder.Write("REL/DOSVIEW.EXE", kDosProgram);
  // Builds from the folder without a manifest and reads the chosen viewer back out of the
  // installer's release block. Both targets write the same OUT, so the name is read before the
  // next call replaces it. A failed read gives a text in brackets, which then shows up in the
  // comparison.
  auto viewerOf = [&](const std::string& target) {
    ToolRun run = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "-o",
                           folder.Path("OUT").string(), "--target", target});
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a lambda that returns a string.
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    auto bytes = ReadInputFile(folder.Path("OUT").string());
    if (!bytes.ok()) return std::string("(none)");
    auto place = FindReleaseBlock(bytes.value());
    return place.ok() ? ReadBlock(bytes.value(), place.value()).viewerName : "(no block)";
  };
  // The folder holds SETUP.BAT without a path, while the block names it from the root, with a
  // leading backslash.
  EXPECT_EQ(viewerOf("host"), "\\SETUP.BAT");
  if (std::filesystem::exists(DosStub())) {
    EXPECT_EQ(viewerOf("dos"), "\\DOSVIEW.EXE");
  }

  // DOSVIEW.EXE is now no longer the only candidate for DOS, and the build must refuse to choose
  // and list both.
  folder.Write("REL/OTHER.COM", kHostScript);  // a .COM is a DOS program whatever it holds
  if (std::filesystem::exists(DosStub())) {
    ToolRun run = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "-o",
                           folder.Path("OUT2").string(), "--target", "dos"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError,
                HasSubstr("has 2 programs at its top that a DOS installer can start (DOSVIEW.EXE, "
                          "OTHER.COM)"));
  }
}

// A folder whose only program is the other target's says so, and how to build for it.
TEST(MksfxViewerTest, AFolderOfTheOtherTargetsProgramsNamesThem) {
  // Each folder holds one program, and it is one that the target being built cannot start, so the
  // count in the message is 0 and the hint names the other --target.
  const struct {
    const char* target;
    const char* file;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"host", "DOSVIEW.EXE", kDosProgram,
       "has 0 programs at its top that a host installer can start; DOSVIEW.EXE is a program "
       "for DOS (--target dos builds a DOS installer)"},
      {"dos", "SETUP.BAT", kHostScript,
       "has 0 programs at its top that a DOS installer can start; SETUP.BAT is a program for "
       "this machine (--target host builds a host installer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Only the DOS case depends on the stub; the host case runs without it.
    if (std::string(c.target) == "dos" && !std::filesystem::exists(DosStub())) continue;
    TempFolder folder;
    folder.Write("REL/README.TXT", "read me\r\n");
    folder.Write(std::string("REL/") + c.file, c.bytes);
    ToolRun run = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "-o",
                           folder.Path("OUT").string(), "--target", c.target});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.says));
  }
}

}  // namespace
