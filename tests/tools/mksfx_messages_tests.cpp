// The builder's messages for a releaser's usual mistakes: each says what is wrong and what to
// write instead, through the real mksfx on files on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// A release that builds, but for the lines a case puts in.
std::string Manifest(const std::string& releaseLines, const std::string& entries) {
  return "releaser = \"TESTER\"\n" + releaseLines + "time = \"00:58\"\nviewer = '\\VIEW.EXE'\n" +
         entries;
}

// Three lines long, which the expected position of a second entry counts on. Its source is the
// view.exe that the test writes beside the manifest.
const char kViewerEntry[] = "[[entry]]\nname = \"VIEW.EXE\"\nsource = \"view.exe\"\n";
const char kDate[] = "date = \"11-10-97\"\n";

TEST(MksfxMessagesTest, AManifestMistakeSaysWhatToWriteInstead) {
  const struct {
    const char* what;
    // Text passes two layers of escaping: A\\\\B in a C++ literal is A\\B in the file, which a
    // double-quoted TOML string reads as A\B. The viewer stands in single quotes, where TOML takes
    // a backslash as it is.
    std::string manifest;
    // Each string is looked for on its own anywhere in the error output, so their order here is
    // for the reader and is not checked.
    std::vector<std::string> says;  // what is wrong, then what to write
  } cases[] = {
      {"a file in a folder written as a path",
       Manifest(kDate, std::string(kViewerEntry) +
                           "[[entry]]\nname = \"DOCS/README.TXT\"\nsource = \"readme.txt\"\n"),
       {"entry 2 (\"DOCS/README.TXT\", line 8): the name is not an MS-DOS 8.3 name",
        "name = \"DOCS\" kind = \"directory\"", "with name = \"README.TXT\""}},
      {"a short path",
       Manifest(kDate, std::string(kViewerEntry) +
                           "[[entry]]\nname = \"A/B.TXT\"\nsource = \"readme.txt\"\n"),
       {"holds the character '/'", "name = \"A\" kind = \"directory\"", "with name = \"B.TXT\""}},
      {"a nested path",
       Manifest(kDate, std::string(kViewerEntry) +
                           "[[entry]]\nname = \"A\\\\B\\\\C.TXT\"\nsource = \"readme.txt\"\n"),
       {"name = \"A\" kind = \"directory\"", "with name = \"C.TXT\"",
        "only directly under the destination"}},
      {"a backslash in double quotes",
       "releaser = \"TESTER\"\n" + std::string(kDate) +
           "time = \"00:58\"\nviewer = \"\\VIEW.EXE\"\n" + kViewerEntry,
       {"unknown escape sequence", "(line 4)", "write \\\\ for one backslash", "single quotes"}},
      {"an unquoted date",
       Manifest("date = 24-12-97\n", kViewerEntry),
       {"(line 2)", "quote it, as in date = \"24-12-97\""}},
      {"an unquoted date that TOML reads as its own",
       Manifest("date = 1997-12-24\n", kViewerEntry),
       {"\"date\" must be a string (line 2)", "quote it, as in date = \"1997-12-24\""}},
      {"an unquoted time",
       "releaser = \"TESTER\"\ndate = \"1\"\ntime = 00:58  # late\nviewer = '\\VIEW.EXE'\n" +
           std::string(kViewerEntry),
       {"quote it, as in time = \"00:58\""}},
      {"a releaser that TOML reads as a number",
       "releaser = 1997\n" + std::string(kDate) + "time = \"00:58\"\nviewer = '\\VIEW.EXE'\n" +
           kViewerEntry,
       {"\"releaser\" must be a string (line 1)", "quote it, as in releaser = \"1997\""}},
      {"no entries", Manifest(kDate, ""), {"the manifest has no entries", "[[entry]]"}},
      {"a misspelt key",
       "releaser = \"TESTER\"\n" + std::string(kDate) + "time = \"00:58\"\nviewr = '\\VIEW.EXE'\n" +
           kViewerEntry,
       {"unknown key \"viewr\" (line 4); did you mean \"viewer\"?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.Write("release.toml", c.manifest);
    // Both sources are there in every case, even where the manifest names neither, so a missing
    // file can't be what makes the build fail.
    folder.Write("view.exe", HostProgramBytes(100, 1));
    folder.Write("readme.txt", "read me\n");

    ToolRun run = RunTool({MKSFX, "build", folder.Path("release.toml").string(), "-o",
                           folder.Path("INSTALL").string()});

    // A mistake in the manifest ends with 1; a mistake in the command line itself ends with 2, as
    // the cases further down expect.
    EXPECT_EQ(run.exitCode, 1);
    for (const std::string& said : c.says) EXPECT_THAT(run.standardError, HasSubstr(said));
    // No message may go on to quote a viewer's value. The space before the quote matters: the
    // misspelt key's hint has "viewer" with the closing quote right after the word, and so doesn't
    // match.
    EXPECT_THAT(run.standardError, Not(HasSubstr("viewer \"")));
    EXPECT_FALSE(folder.Exists("INSTALL"));
  }
}

TEST(MksfxMessagesTest, AnEmptyFolderIsCalledEmpty) {
  TempFolder folder;
  // Path only names the folder. It has to exist with nothing in it, or the message would be about
  // a missing folder instead.
  std::filesystem::create_directories(folder.Path("REL"));
  ToolRun run = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "--releaser",
                         "TESTER", "-o", folder.Path("INSTALL").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.standardError, HasSubstr(folder.Path("REL").string() + " is empty"));
  // The command gives no --viewer either, but asking for one would mislead while there is no file
  // to choose.
  EXPECT_THAT(run.standardError, Not(HasSubstr("--viewer")));
}

TEST(MksfxMessagesTest, ACommandLineSlipGetsWhatWasMeant) {
  const struct {
    // The arguments without the program, which RunMksfx supplies; RunTool further down is given
    // MKSFX as its first element.
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"extract", DEMO_INSTALLER, "OUT"},
       "mksfx extract: unknown option or argument: OUT; did you mean -C OUT?"},
      {{"build", "m.toml", "--outptu", "X"},
       "unknown option or argument: --outptu X; did you mean --output?"},
      {{"list", "--jsno", DEMO_INSTALLER}, "did you mean --json?"},
      // An option written shorter or longer; the listed name, never an unlisted old one.
      {{"extract", DEMO_INSTALLER, "--verb"}, "--verb; did you mean --verbose?"},
      {{"preview", DEMO_INSTALLER, "--outputfile", "A.PNG"},
       "--outputfile A.PNG; did you mean --output?"},
      {{"record", DEMO_INSTALLER, "--destinat", "C:\\X", "-o", "A.GIF"},
       "mksfx record: unknown option or argument: --destinat C:\\X; did you mean --destination?"},
      {{"biuld"}, "mksfx: \"biuld\" is no command (did you mean build?); the commands are"},
      {{"picture", "chekc"}, "\"chekc\" is no command (did you mean check?)"},
      // A value outside an option's set, a slip away from one of them.
      {{"preview", DEMO_INSTALLER, "--state", "don", "-o", "A.PNG"},
       "mksfx preview: --state: 'don' is not a state; did you mean 'done'? (one of picture, "
       "prompt, info, progress, done)"},
      {{"build", "m.toml", "--target", "DOS", "-o", "X"},
       "--target: 'DOS' is not a target; did you mean 'dos'? (one of host, dos)"},
      {{"build", "m.toml", "-o", "X", "--compression", "lmza"},
       "--compression: 'lmza' is not a kind of compression; did you mean 'lzma'? (one of lzma, "
       "none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ToolRun run = RunMksfx(c.args);
    // The m.toml some cases name is never written by this test, so the slip has to be reported
    // from the command line alone, before the manifest is needed.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.standardError, HasSubstr(c.says));
  }
  // Nothing is offered for a word far from every option.
  ToolRun far = RunTool({MKSFX, "list", "--frobnicate", DEMO_INSTALLER});
  EXPECT_THAT(far.standardError, Not(HasSubstr("did you mean")));
}

TEST(MksfxMessagesTest, AFolderForAnOutputGetsAnExampleOfItsKind) {
  TempFolder folder;
  // An input that exists, so that the folder given as the output is what gets refused.
  folder.Write("ART.ANS", "hello");
  // Used both as an argument and in the expected text, so the message must repeat the path as
  // typed. One case types it with a slash at the end and still expects a single slash before
  // INSTALL.CAST.
  const std::string out = folder.Path("OUT").string();
  std::filesystem::create_directories(out);
  // A usable output for the cases whose --cast or --html is the folder, so that the second output
  // alone is at fault.
  const std::string gif = folder.Path("RUN.GIF").string();
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"build", folder.Path("ART.ANS").string(), "-o", out}, "for example " + out + "/INSTALL"},
      {{"build", folder.Path("ART.ANS").string(), "--target", "dos", "--stub", SFX_STUB, "-o", out},
       "for example " + out + "/INSTALL.EXE"},
      {{"preview", DEMO_INSTALLER, "-o", out}, "-o " + out + " is a folder"},
      {{"preview", DEMO_INSTALLER, "-o", out}, "for example " + out + "/SCREEN.PNG"},
      {{"picture", "convert", folder.Path("ART.ANS").string(), "-o", out},
       "for example " + out + "/SCREEN.BIN"},
      {{"record", DEMO_INSTALLER, "-o", out}, "for example " + out + "/INSTALL.GIF"},
      {{"record", DEMO_INSTALLER, "-o", gif, "--cast", out + "/"},
       "for example " + out + "/INSTALL.CAST"},
      {{"record", DEMO_INSTALLER, "-o", gif, "--html", out},
       "for example " + out + "/INSTALL.HTML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ToolRun run = RunMksfx(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.says));
    // A folder given for the second output must be refused without leaving the recording that the
    // first one names.
    EXPECT_FALSE(folder.Exists("RUN.GIF"));
  }
}

TEST(MksfxMessagesTest, OneKeyLeftIsOneKey) {
  TempFolder folder;
  // The installer's prompt, info and done screens each wait for a key. After the destination is
  // typed, Enter, Space and Enter end those three, and the last Enter finds no screen left to take
  // it.
  ToolRun run = RunTool({MKSFX, "record", DEMO_INSTALLER, "-o", folder.Path("RUN.GIF").string(),
                         "--keys", "1s dest 600ms Enter 2s Space 3s Enter Enter"});
  // A key left over is only remarked on; the recording still succeeds.
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  // The text after the number is part of the check: "1 keys of" would not match.
  EXPECT_THAT(run.standardError, HasSubstr("with 1 key of the script unused"));
}

TEST(MksfxMessagesTest, AnInstallerThatStopsEarlySaysWhy) {
  TempFolder folder;
  const std::string png = folder.Path("OUT.PNG").string();
  // The first case runs a stub with no package behind it. The second asks for C:\GAMES\ACME, two
  // folders deep where neither exists yet, which the installer won't make, so it asks again.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"preview", SFX_STUB, "-o", png, "--state", "prompt"},
       std::string(SFX_STUB) + " has nothing appended: its package is empty"},
      {{"record", DEMO_INSTALLER, "-o", folder.Path("RUN.GIF").string(), "--dest",
        "C:\\GAMES\\ACME"},
       "asks for the destination again: it cannot make that folder on its scratch drive C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ToolRun run = RunMksfx(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.standardError, HasSubstr(c.says));
    // The installer's own exit code explains nothing to the user, least of all a 0, so it must not
    // be given as the reason.
    EXPECT_THAT(run.standardError, Not(HasSubstr("exit code 0")));
    // The whole folder is checked, not just the named output, so a partly written or temporary
    // file left behind fails the case too.
    EXPECT_THAT(folder.List(), testing::IsEmpty());
  }
}

// Each command of the recording page's example, on the demo installer, runs as written.
TEST(MksfxMessagesTest, TheRecordingPagesExamplesRunAsWritten) {
  // parent_path drops the last part, so DOCS_IMAGES must have no slash at its end; with one, only
  // the slash would go and the page would be sought among the images.
  std::ifstream page(std::filesystem::path(DOCS_IMAGES).parent_path() / "recording.md");
  std::string line;
  std::vector<std::string> commands;
  bool inExample = false;
  while (std::getline(page, line)) {
    // Any fence line sets the state anew: an opening sh fence turns it on while no command has
    // been found, and the closing fence turns it off. So the commands come from the first sh block
    // that has any, and later blocks are passed over. A command must fit on one line, since a
    // continuation line would be dropped.
    if (line.starts_with("```"))
      inExample = line == "```sh" && commands.empty();
    else if (inExample && line.starts_with("mksfx "))
      commands.push_back(line);
  }
  // A page that can't be opened also ends up here, as no line is read. Without this the loop below
  // would run nothing and the test would pass.
  ASSERT_FALSE(commands.empty()) << "no example in docs/recording.md";
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    // A new folder for each command, so that the acme.gif found at the end can't come from the one
    // before.
    TempFolder folder;
    std::filesystem::copy_file(DEMO_INSTALLER, folder.Path("ACME-SFX"));
    // The shell function lets the page's plain mksfx reach the program under test, with its
    // arguments kept apart by "$@". The && keeps the command from running elsewhere if the cd
    // fails.
    const std::string script = "mksfx() { \"$MKSFX\" \"$@\"; }\ncd \"$1\" && " + command;
    ToolStart start;
    start.environment = {{"MKSFX", MKSFX}};
    // After -c and the script, sh takes the next word as $0 and the one after it as $1, so the
    // spare "sh" is needed for the folder to arrive as $1.
    ToolRun run = RunToolWith({"/bin/sh", "-c", script, "sh", folder.Path().string()}, start);
    // A build without the web player can't carry out an example that needs it; that command is
    // passed over and the others are still checked.
    if (run.standardError.find("built without the web player") != std::string::npos) continue;
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(folder.Exists("acme.gif"));
  }
}

}  // namespace
