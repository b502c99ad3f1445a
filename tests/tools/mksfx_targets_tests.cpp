// One manifest builds the host and the DOS installer: each target's table and entries, read
// by the real mksfx, and the installers it writes listed, verified and extracted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The stub is looked for beside the mksfx binary, and the path comes back whether or not the file
// is there. A caller has to test that it exists before it asks for a DOS build.
std::string DosStub() {
  return (std::filesystem::path(MKSFX).parent_path() / "SFXSTUB.EXE").string();
}

// The MZ in front is what lets a DOS build take this as a .EXE viewer.
const std::string kDosProgram = "MZ" + SampleBytes(300, 4);

// The release values of both targets, then a shared readme, each target's viewer, a tool of
// one name whose bytes differ per target, and a directory with notes.
const char kBothTargets[] = R"(releaser = "TESTER"
date = "11-10-97"
time = "00:58"
bar_step = 3
compression = "none"

[host]
viewer = '\VIEW.BAT'
compression = "lzma"

[dos]
viewer = '\VIEW.EXE'
bar_step = 5

[[entry]]
name = "README.TXT"
source = "files/readme.txt"

[[entry]]
name = "VIEW.BAT"
source = "files/view.sh"
target = "host"

[[entry]]
name = "VIEW.EXE"
source = "files/view.exe"
target = "dos"

[[entry]]
name = "TOOL.EXE"
source = "files/tool-host"
target = "host"

[[entry]]
name = "TOOL.EXE"
source = "files/tool-dos"
target = "dos"

[[entry]]
name = "DOCS"
kind = "directory"

[[entry]]
name = "NOTES.TXT"
source = "files/notes.txt"
)";

// Writes a file for each source path the manifests below name, so a case that expects a refusal
// gets it for its manifest and not for a missing file. The paths are relative to the folder that
// release.toml is written to. view.sh starts with #! so that a host build accepts it as its
// viewer.
void WriteSources(const TempFolder& folder) {
  folder.Write("files/readme.txt", "read me\r\n");
  folder.Write("files/view.sh", "#!/bin/sh\necho viewer\n");
  folder.Write("files/view.exe", kDosProgram);
  // The two sources of TOOL.EXE differ in seed and length, so an installer that packed the other
  // target's file is caught when the extracted bytes are compared.
  folder.Write("files/tool-host", SampleBytes(2000, 5));
  folder.Write("files/tool-dos", SampleBytes(1500, 6));
  folder.Write("files/notes.txt", SampleBytes(400, 7));
}

// The entries' names in the order `mksfx list --json` gives them.
std::vector<std::string> EntryNames(const std::string& json) {
  std::vector<std::string> names;
  // Searches for the key's literal text instead of parsing the JSON, so it relies on one space
  // after the colon. The opening quote in the pattern keeps a longer key that merely ends in name
  // from matching.
  for (size_t at = json.find("\"name\": \""); at != std::string::npos;
       at = json.find("\"name\": \"", at + 1)) {
    // 9 is the length of the searched text, both quotes, the colon and the space included. For
    // "name": "DOCS" found at 0, the value starts at 9 and its closing quote is at 13, which gives
    // the 4 characters of DOCS.
    const size_t start = at + 9;
    names.push_back(json.substr(start, json.find('"', start) - start));
  }
  return names;
}

// Lines of stderr that start with head, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& head) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline, so the strings compare directly with expected messages, and a last
  // line without a newline still counts. Lines with another beginning are passed over.
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(head)) lines.push_back(line.substr(head.size()));
  return lines;
}

// Builds the same manifest as a host installer, then with --target dos, then with the DOS stub
// named directly. The host part comes first so that it is checked in full even where the DOS part
// has to be skipped.
TEST(MksfxTargetsTest, OneManifestBuildsEachTargetWithItsOwnValuesAndEntries) {
  TempFolder folder;
  WriteSources(folder);
  folder.Write("release.toml", kBothTargets);
  const std::string manifest = folder.Path("release.toml").string();

  // With neither --target nor --stub given, the build is expected to make the host installer.
  ToolRun host = RunMksfx({"build", manifest, "-o", folder.Path("INSTALL").string()});
  ASSERT_EQ(host.exitCode, 0) << host.standardError;
  ToolRun list = RunMksfx({"list", "--json", folder.Path("INSTALL").string()});
  ASSERT_EQ(list.exitCode, 0) << list.standardError;
  EXPECT_THAT(list.standardOutput, HasSubstr("\"stub_kind\": \"host\""));
  // The backslash is escaped twice, once for C++ and once for JSON: four in this source are two in
  // the output, which stand for the single one in \VIEW.BAT.
  EXPECT_THAT(list.standardOutput, HasSubstr("\"viewer\": \"\\\\VIEW.BAT\""));
  // The comma belongs to the match: without it a value such as 30 would pass as 3.
  EXPECT_THAT(list.standardOutput, HasSubstr("\"bar_step\": 3,"));            // the top level's
  EXPECT_THAT(list.standardOutput, HasSubstr("\"package_form\": \"lzma\""));  // [host]'s
  // The host's entries keep the manifest's order and VIEW.EXE, which is for DOS only, drops out.
  // TOOL.EXE stands twice in the manifest but once here, since each target takes its own.
  EXPECT_THAT(EntryNames(list.standardOutput),
              ElementsAre("README.TXT", "VIEW.BAT", "TOOL.EXE", "DOCS", "NOTES.TXT"));
  EXPECT_EQ(RunMksfx({"verify", folder.Path("INSTALL").string()}).exitCode, 0);
  ToolRun extract =
      RunMksfx({"extract", folder.Path("INSTALL").string(), "-C", folder.Path("HOST").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;
  EXPECT_EQ(folder.Read("HOST/TOOL.EXE"), folder.Read("files/tool-host"));

  // GTEST_SKIP returns from the test at once, so nothing below runs without the stub. A failed
  // host check above still counts.
  if (!std::filesystem::exists(DosStub())) GTEST_SKIP() << "no DOS stub on this machine";
  ToolRun dos =
      RunMksfx({"build", manifest, "--target", "dos", "-o", folder.Path("INSTALL.EXE").string()});
  ASSERT_EQ(dos.exitCode, 0) << dos.standardError;
  list = RunMksfx({"list", "--json", folder.Path("INSTALL.EXE").string()});
  ASSERT_EQ(list.exitCode, 0) << list.standardError;
  EXPECT_THAT(list.standardOutput, HasSubstr("\"stub_kind\": \"dos\""));
  EXPECT_THAT(list.standardOutput, HasSubstr("\"viewer\": \"\\\\VIEW.EXE\""));
  EXPECT_THAT(list.standardOutput, HasSubstr("\"bar_step\": 5,"));              // [dos]'s
  // [dos] sets no compression, so the top level's "none" holds, and list reports that as "stored".
  EXPECT_THAT(list.standardOutput, HasSubstr("\"package_form\": \"stored\""));  // the top's
  EXPECT_THAT(EntryNames(list.standardOutput),
              ElementsAre("README.TXT", "VIEW.EXE", "TOOL.EXE", "DOCS", "NOTES.TXT"));
  ToolRun verify = RunMksfx({"verify", folder.Path("INSTALL.EXE").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.standardError;
  extract =
      RunMksfx({"extract", folder.Path("INSTALL.EXE").string(), "-C", folder.Path("DOS").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.standardError;
  EXPECT_EQ(folder.Read("DOS/TOOL.EXE"), folder.Read("files/tool-dos"));
  EXPECT_EQ(folder.Read("DOS/VIEW.EXE"), kDosProgram);

  // The stub decides the target: a DOS stub given as it is builds the same DOS installer.
  ToolRun byStub =
      RunMksfx({"build", manifest, "--stub", DosStub(), "-o", folder.Path("STUB.EXE").string()});
  ASSERT_EQ(byStub.exitCode, 0) << byStub.standardError;
  // Compares whole files, so the output's name and the way the target was chosen must leave no
  // trace in the installer, and two builds of the same input must give the same bytes.
  EXPECT_EQ(folder.Read("STUB.EXE"), folder.Read("INSTALL.EXE"));
}

// Each case: the manifest's text (the sources of kBothTargets are there), the target built,
// and every problem line the build reports, after "mksfx build: MANIFEST: ".
TEST(MksfxTargetsTest, EveryProblemOfTheTargetTablesIsToldWithItsPlace) {
  const std::string values = "releaser = \"TESTER\"\ndate = \"11-10-97\"\ntime = \"00:58\"\n";
  const std::string readme = "\n[[entry]]\nname = \"README.TXT\"\nsource = \"files/readme.txt\"\n";
  // Five lines with the blank one. Messages that give an entry's own line mean its [[entry]]
  // heading, which is the second of these.
  const std::string dosViewer =
      "\n[[entry]]\nname = \"VIEW.EXE\"\nsource = \"files/view.exe\"\ntarget = \"dos\"\n";
  const std::string hostViewer =
      "\n[[entry]]\nname = \"VIEW.BAT\"\nsource = \"files/view.sh\"\ntarget = \"host\"\n";
  // One manifest and the complete report expected for it.
  struct Case {
    const char* what;
    std::string text;
    // Passed to --target, and also decides whether the case needs the DOS stub.
    const char* target;
    // Compared as a whole and in order, so a problem that is missing, extra or out of place fails
    // the case.
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"an unknown key in [dos], and one in [host] when the DOS installer is built",
       values + "[dos]\nviewr = '\\VIEW.EXE'\n[host]\nviewer = '\\VIEW.BAT'\nstep = 2\n" + readme,
       "dos",
       {"[dos]: unknown key \"viewr\" (line 5); did you mean \"viewer\"?",
        "[host]: unknown key \"step\" (line 8)",
        "\"viewer\" is missing: give it at the top level, or in a [dos] table for a DOS "
        "installer"}},
      {"values of the wrong type in both tables",
       values +
           "[dos]\nviewer = 7\nbar_step = \"2\"\n[host]\nviewer = '\\VIEW.BAT'\n"
           "compression = \"zip\"\npicture = 1\n" +
           readme + hostViewer,
       "host",
       {"[dos]: \"viewer\" must be a string (line 5)",
        "[dos]: \"bar_step\" must be a number (line 6)",
        "[host]: \"compression\" must be \"lzma\" or \"none\" (line 9)",
        "[host]: \"picture\" must be a string (line 10)"}},
      {"the viewer of the other target only",
       values + "[host]\nviewer = '\\VIEW.BAT'\n" + readme + hostViewer,
       "dos",
       {"\"viewer\" is missing: give it at the top level, or in a [dos] table for a DOS "
        "installer"}},
      {"a top-level key written below a table's heading, and a target table of another kind",
       "releaser = \"TESTER\"\ntime = \"00:58\"\nhost = 1\n[dos]\nviewer = '\\VIEW.EXE'\n"
       "date = \"11-10-97\"\n" +
           readme + dosViewer,
       "dos",
       {"\"date\" is missing",
        "[dos]: unknown key \"date\" (line 6); it belongs at the top level, before the first "
        "table",
        "\"host\" must be a table ([host]) (line 3)"}},
      {"an entry's target that names no target, and one written as a table",
       values + "viewer = '\\VIEW.EXE'\n" + readme + "target = \"pc\"\n" + dosViewer +
           "[entry.host]\nsource = \"files/view.sh\"\n",
       "dos",
       {"entry 1 (\"README.TXT\"): target must be \"dos\" or \"host\", not \"pc\" (line 9)",
        "entry 2: unknown key \"host\" (line 15); an entry for one target only has target = "
        "\"host\""}},
      {"every entry for the other target",
       values + "viewer = '\\VIEW.BAT'\n" + hostViewer,
       "dos",
       {"every entry has target = \"host\", so a DOS installer would install nothing: give its "
        "entries target = \"dos\", or no target for both"}},
      {"a viewer that the target built does not install",
       values + "viewer = '\\VIEW.BAT'\n" + readme + hostViewer,
       "dos",
       {"viewer \"\\VIEW.BAT\" is entry 2 (\"VIEW.BAT\", line 10), which has target = \"host\": "
        "a DOS installer does not install it; name one of its own entries, or drop that target "
        "to install the entry with both"}},
      {"the target's own viewer naming the other target's entry",
       values + "viewer = '\\VIEW.BAT'\n[host]\nviewer = '\\VIEW.EXE'\n" + readme + dosViewer,
       "host",
       {"[host] viewer \"\\VIEW.EXE\" is entry 2 (\"VIEW.EXE\", line 12), which has target = "
        "\"dos\": a host installer does not install it; name one of its own entries, or drop "
        "that target to install the entry with both"}},
      {"one name twice for one target, though once per target is none",
       values + "viewer = '\\VIEW.EXE'\n" + dosViewer +
           "\n[[entry]]\nname = \"VIEW.EXE\"\nsource = \"files/view.sh\"\ntarget = \"host\"\n" +
           readme + readme,
       "dos",
       {"entry 4 (\"README.TXT\", line 20): README.TXT is already installed there"}},
      {"a name of a DOS entry behind a host entry, named by its place in the manifest",
       values + "viewer = '\\VIEW.EXE'\n" + hostViewer + dosViewer +
           "\n[[entry]]\nname = \"LONGNAME.TEXT\"\nsource = \"files/notes.txt\"\n"
           "target = \"dos\"\n",
       "dos",
       {"entry 3 (\"LONGNAME.TEXT\", line 16): the name is not an MS-DOS 8.3 name: more than 3 "
        "characters after the dot"}},
      {"slips of a fixed value and of a key, each with what was meant",
       values + "compression = \"lmza\"\nviewer = '\\VIEW.EXE'\n[doss]\nbar_step = 2\n" + readme +
           "target = \"DOS\"\n\n[[entry]]\nname = \"DOCS\"\nkind = \"dir\"\n"
           "\n[[entry]]\nname = \"NOTES.TXT\"\nsorce = \"files/notes.txt\"\n"
           "\n[[entri]]\nname = \"X\"\n",
       "host",
       {"unknown key \"doss\" (line 6); did you mean \"dos\"?",
        "unknown key \"entri\" (line 22); did you mean \"entry\"?",
        "\"compression\" must be \"lzma\" or \"none\" (line 4); did you mean \"lzma\"?",
        "entry 1 (\"README.TXT\"): target must be \"dos\" or \"host\", not \"DOS\" (line 12); "
        "did you mean \"dos\"?",
        "entry 2 (\"DOCS\"): kind must be \"file\" or \"directory\", not \"dir\" (line 16); "
        "did you mean \"directory\"?",
        "entry 3: unknown key \"sorce\" (line 20); did you mean \"source\"?"}},
  };
  const bool dosStub = std::filesystem::exists(DosStub());
  for (const Case& c : cases) {
    // Passes over single cases instead of skipping the test, so the host cases run on each
    // machine.
    if (std::string(c.target) == "dos" && !dosStub) continue;  // no DOS build on this machine
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that an OUT found at the end can only come from this build.
    TempFolder folder;
    WriteSources(folder);
    folder.Write("release.toml", c.text);
    const std::string manifest = folder.Path("release.toml").string();
    ToolRun run =
        RunMksfx({"build", manifest, "--target", c.target, "-o", folder.Path("OUT").string()});
    EXPECT_EQ(run.exitCode, 1);
    // The manifest's path is part of the prefix, exactly as it was given on the command line, so a
    // message that names the file in another way is not collected and the comparison fails.
    EXPECT_EQ(LinesAfter(run.standardError, "mksfx build: " + manifest + ": "), c.problems)
        << run.standardError;
    // A refused manifest must leave no installer behind, not even a partial one.
    EXPECT_FALSE(folder.Exists("OUT"));
  }
}

}  // namespace
