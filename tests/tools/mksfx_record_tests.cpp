// `mksfx record`: the GIF decoded again and held against the installer's own moments: the
// startup lines, the fades' colours and lengths, the blink's period, the screen at the final
// key as `mksfx preview` draws it, and the run's length; then the refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/vga_dac.h"
#include "tests/support/pty_terminal.h"
#include "tests/tools/gif_pictures.h"
#include "tests/tools/png_reader.h"
#include "tests/tools/screen_differences.h"
#include "tests/tools/tool_runner.h"
#include "tools/pictures/psf_font.h"
#include "tools/pictures/screen_render.h"
#include "tools/record/web_page.h"

namespace {

using testing::HasSubstr;

constexpr double kFramesPerCs = 0.7;  // the display's 70 Hz
constexpr int kFadeFrames = 64;

uint32_t Packed(Rgb8 c) {
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// What the VGA's DAC holds for each text colour after power-on, 6 bits a component.
std::vector<std::array<uint8_t, 3>> PowerOnDac() {
  VgaDac dac;
  ResetVgaDac(dac);
  std::vector<std::array<uint8_t, 3>> colours;
  for (uint8_t c = 0; c < 16; ++c) {
    const uint8_t* rgb = dac.rgb[DacEntryOfTextColour(c)];
    colours.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return colours;
}

// The colour table's 16 text colours when every DAC component stands at min(its power-on
// value, step): step of a fade-in from black.
std::vector<uint32_t> FadeInColours(int step) {
  std::vector<uint32_t> colours;
  for (const auto& rgb : PowerOnDac()) {
    auto at = [&](int i) {
      return DacToEightBits(static_cast<uint8_t>(std::min<int>(rgb[i], step)));
    };
    colours.push_back((uint32_t{at(0)} << 16) | (uint32_t{at(1)} << 8) | at(2));
  }
  return colours;
}

bool FullColours(const GifPicture& picture) {
  std::vector<uint32_t> text(picture.table.begin(), picture.table.begin() + 16);
  return text == FadeInColours(63);
}

bool AllBlack(const std::vector<uint32_t>& screen) {
  return std::all_of(screen.begin(), screen.end(), [](uint32_t p) { return p == 0; });
}

// The middle of the small square (character 254) in cell (column, row).
uint32_t MarkerPixel(const std::vector<uint32_t>& screen, int column, int row) {
  return screen[static_cast<size_t>((row - 1) * 16 + 7) * 640 + (column - 1) * 8 + 3];
}

// The text stands at (column, row) on a black background: every pixel of its glyphs lit
// exactly where the font's are.
bool ShowsText(const std::vector<uint32_t>& screen, const CodePageFont& font, int column, int row,
               const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool lit = (font[static_cast<uint8_t>(text[i])][y] & (0x80 >> x)) != 0;
        const size_t at = static_cast<size_t>((row - 1) * 16 + y) * 640 + (column - 1 + i) * 8 + x;
        if (lit != (screen[at] != 0)) return false;
      }
  return true;
}

// The virtual time that mksfx reports: "OUT: 12.34 s, N bytes".
double ReportedSeconds(const std::string& standardOutput) {
  const size_t at = standardOutput.find(": ");
  return at == std::string::npos ? -1 : std::atof(standardOutput.c_str() + at + 2);
}

// One recording of the demo release with the default keys, shared by the tests that read it.
class MksfxRecordDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    run_ = new ToolRun(
        RunTool({MKSFX, "record", DEMO_INSTALLER, "-o", folder_->Path("DEMO.GIF").string()}));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete folder_;
  }
  void SetUp() override { ASSERT_EQ(run_->exitCode, 0) << run_->standardError; }
  static std::string Gif() { return folder_->Path("DEMO.GIF").string(); }

  static TempFolder* folder_;
  static ToolRun* run_;
};
TempFolder* MksfxRecordDemoTest::folder_ = nullptr;
ToolRun* MksfxRecordDemoTest::run_ = nullptr;

TEST_F(MksfxRecordDemoTest, TheFirstPictureShowsTheStartupLines) {
  GifPictures gif(Gif());
  ASSERT_EQ(gif.Width(), 640);
  ASSERT_EQ(gif.Height(), 400);
  auto font = ReadCodePageFont(kDefaultFontPath);
  ASSERT_TRUE(font.ok()) << font.error();
  const std::vector<uint32_t> screen = gif.ScreenAfter(0);
  EXPECT_TRUE(ShowsText(screen, font.value(), 1, 2,
                        "separated installation package archive from executable..."));
  EXPECT_TRUE(ShowsText(screen, font.value(), 1, 3, "file allocation index read..."));
  EXPECT_TRUE(
      std::all_of(screen.begin() + 3 * 16 * 640, screen.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(MksfxRecordDemoTest, TheFadesLastTheirFramesInTheDacsColours) {
  GifPictures gif(Gif());
  const auto& pictures = gif.Pictures();
  // The startup lines fade out over 64 frames; after 63 every component is 0.
  size_t black = 0;
  while (black < pictures.size() && !AllBlack(gif.ScreenAfter(black))) ++black;
  ASSERT_LT(black, pictures.size());
  ASSERT_GT(black, 0u);
  const double blackFromCs = 63 / kFramesPerCs;
  EXPECT_LE(pictures[black].startCs, blackFromCs + 1);
  EXPECT_GE(pictures[black].startCs + pictures[black].delayCs, blackFromCs - 1);
  EXPECT_TRUE(AllBlack(gif.ScreenAfter(pictures.size() - 1))) << "the run ends faded out";

  // The picture fades in from frame 64: step s, in frame 64 + s, raises every component by
  // one up to its value in the picture.
  const size_t middle = gif.PictureAt(static_cast<int>((kFadeFrames + 32) / kFramesPerCs));
  const GifPicture& p = pictures[middle];
  const int lastFrame = static_cast<int>(std::lround((p.startCs + p.delayCs) * kFramesPerCs)) - 1;
  const std::vector<uint32_t> shown(p.table.begin(), p.table.begin() + 16);
  bool matched = false;
  for (int step = lastFrame - kFadeFrames - 1; step <= lastFrame - kFadeFrames + 1; ++step)
    matched = matched || shown == FadeInColours(step);
  EXPECT_TRUE(matched) << "picture " << middle << " at " << p.startCs
                       << " cs has no fade-in step's colours near frame " << lastFrame;
  EXPECT_FALSE(shown == FadeInColours(63));
}

// The engine takes no time on the emulated PC; its file operations are given frames, so each
// step of the bar's read-out stands in pictures of its own.
TEST_F(MksfxRecordDemoTest, UnpackingIsSeenToMove) {
  GifPictures gif(Gif());
  auto font = ReadCodePageFont(kDefaultFontPath);
  ASSERT_TRUE(font.ok()) << font.error();
  // Six entries move the bar by four cells, 16 % each; the last entry's step is covered at
  // once by the full bar.
  const std::vector<std::string> readOuts = {".16", ".32", ".48", ".64", ".80", "100"};
  std::vector<int> shownCs(readOuts.size(), 0);
  for (size_t i = 0; i < gif.Pictures().size(); ++i) {
    const std::vector<uint32_t> screen = gif.ScreenAfter(i);
    for (size_t k = 0; k < readOuts.size(); ++k)
      if (ShowsText(screen, font.value(), 69, 8, readOuts[k]))
        shownCs[k] += gif.Pictures()[i].delayCs;
  }
  for (size_t k = 0; k + 1 < readOuts.size(); ++k)
    EXPECT_GE(shownCs[k], 4) << readOuts[k] << " stands " << shownCs[k] << " hundredths";
  EXPECT_GE(shownCs.back(), 300) << "100 % stands through the wait for the final key";
}

TEST_F(MksfxRecordDemoTest, TheScreenAtTheFinalKeyIsThePreviewsDoneState) {
  const std::string png = folder_->Path("DONE.PNG").string();
  ToolRun preview = RunTool({MKSFX, "preview", DEMO_INSTALLER, "-o", png, "--state", "done"});
  ASSERT_EQ(preview.exitCode, 0) << preview.standardError;
  const Png done = ReadPng(png);
  std::vector<uint32_t> expected;
  for (int y = 0; y < done.height; ++y)
    for (int x = 0; x < done.width; ++x) {
      const Rgb c = done.Pixel(x, y);
      expected.push_back((uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue);
    }

  GifPictures gif(Gif());
  size_t last = gif.Pictures().size() - 1;
  while (last > 0 && (!FullColours(gif.Pictures()[last]) || AllBlack(gif.ScreenAfter(last))))
    --last;
  ASSERT_GT(last, 0u);
  // The "done" marker blinks: one of the last two pictures shows it lit, as preview draws
  // it; the other differs only in the marker's cell.
  const std::vector<uint32_t> a = gif.ScreenAfter(last), b = gif.ScreenAfter(last - 1);
  const std::vector<uint32_t>& lit = a == expected ? a : b;
  const std::vector<uint32_t>& dark = a == expected ? b : a;
  ASSERT_TRUE(lit == expected) << "neither picture " << last << " nor the one before is the "
                               << "preview's done state";
  for (size_t i = 0; i < expected.size(); ++i) {
    const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
    const bool inMarker = x / 8 == 59 && y / 16 == 11;
    if (!inMarker) {
      ASSERT_EQ(dark[i], expected[i]) << "at pixel " << x << "," << y;
    }
  }
  EXPECT_NE(MarkerPixel(dark, 60, 12), MarkerPixel(lit, 60, 12));
}

TEST_F(MksfxRecordDemoTest, BlinkingCellsTurnEvery16Frames) {
  GifPictures gif(Gif());
  const auto& pictures = gif.Pictures();
  const uint32_t lightRed = Packed(TextColourRgb(12));
  // The "done" marker's phases while it blinks, and how long each stands.
  std::vector<std::pair<bool, int>> phases;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (!FullColours(pictures[i])) continue;
    const uint32_t pixel = MarkerPixel(gif.ScreenAfter(i), 60, 12);
    if (pixel != lightRed && pixel != 0) continue;
    const bool on = pixel == lightRed;
    if (!phases.empty() && phases.back().first == on)
      phases.back().second += pictures[i].delayCs;
    else
      phases.push_back({on, pictures[i].delayCs});
  }
  ASSERT_GE(phases.size(), 6u);
  // 16 frames are 22.86 hundredths; the first and last phase are cut by the wait.
  for (size_t i = 1; i + 1 < phases.size(); ++i)
    EXPECT_TRUE(phases[i].second == 22 || phases[i].second == 23)
        << "phase " << i << " stands " << phases[i].second << " hundredths";
}

TEST_F(MksfxRecordDemoTest, TheDelaysAddUpToTheRunAndTwoRunsGiveTheSameBytes) {
  GifPictures gif(Gif());
  EXPECT_NEAR(gif.TotalCs(), ReportedSeconds(run_->standardOutput) * 100, 1.0)
      << run_->standardOutput;
  for (const GifPicture& p : gif.Pictures()) EXPECT_GE(p.delayCs, 2);
  ToolRun again =
      RunTool({MKSFX, "record", DEMO_INSTALLER, "-o", folder_->Path("AGAIN.GIF").string()});
  ASSERT_EQ(again.exitCode, 0) << again.standardError;
  EXPECT_TRUE(folder_->Read("AGAIN.GIF") == folder_->Read("DEMO.GIF"));
  EXPECT_LT(folder_->Read("DEMO.GIF").size(), 600'000u);
}

#ifdef DOS_DEMO_INSTALLER
// The block and the logic are the same: so is what the screen shows.
TEST_F(MksfxRecordDemoTest, TheDosInstallerShowsTheSame) {
  ToolRun dos =
      RunTool({MKSFX, "record", DOS_DEMO_INSTALLER, "-o", folder_->Path("DOS.GIF").string()});
  ASSERT_EQ(dos.exitCode, 0) << dos.standardError;
  EXPECT_TRUE(folder_->Read("DOS.GIF") == folder_->Read("DEMO.GIF"));
}
#endif

// The README shows the demo's recording; a change to what the installer shows must renew it.
TEST_F(MksfxRecordDemoTest, TheDocumentationsRecordingIsCurrent) {
  const std::string committed =
      TempFolder::ReadFileBytes(std::string(DOCS_IMAGES) + "/demo-install.gif");
  EXPECT_TRUE(committed == folder_->Read("DEMO.GIF"))
      << "docs/images/demo-install.gif is out of date: cmake --build build --target "
         "demo_recording";
  // The README and docs/recording.md give its length and size.
  std::string bytes = std::to_string(committed.size());
  for (size_t at = bytes.size(); at > 3; at -= 3) bytes.insert(at - 3, ",");
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f s", ReportedSeconds(run_->standardOutput));
  for (const char* document : {"/../../README.md", "/../recording.md"}) {
    const std::string text = TempFolder::ReadFileBytes(std::string(DOCS_IMAGES) + document);
    EXPECT_THAT(text, HasSubstr(bytes + " bytes")) << document << ": give the recording's size";
    EXPECT_THAT(text, HasSubstr(seconds)) << document << ": give the recording's length";
  }
}

// Esc at the prompt: the picture fades in, the prompt stands a second, the picture fades
// out and an empty screen fades in: four fades of 64 frames and the second's 70.
TEST(MksfxRecordTest, EscAtThePromptTakesFourFadesAndTheWait) {
  TempFolder folder;
  ToolRun run = RunTool(
      {MKSFX, "record", DEMO_INSTALLER, "-o", folder.Path("ESC.GIF").string(), "--keys", "1s Esc"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  GifPictures gif(folder.Path("ESC.GIF").string());
  const double expectedCs = (4 * kFadeFrames + 70) / kFramesPerCs;
  EXPECT_NEAR(gif.TotalCs(), expectedCs, 1.0);
  EXPECT_NEAR(gif.TotalCs(), ReportedSeconds(run.standardOutput) * 100, 1.0);
}

struct CastEvent {
  double seconds;
  std::string bytes;
};

// The events of an asciicast v2 file, after checking its header and that time never goes back.
std::vector<CastEvent> ReadCast(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  const nlohmann::json header = nlohmann::json::parse(line);
  EXPECT_EQ(header.at("version"), 2);
  EXPECT_EQ(header.at("width"), 80);
  EXPECT_EQ(header.at("height"), 25);
  std::vector<CastEvent> events;
  while (std::getline(lines, line)) {
    const nlohmann::json event = nlohmann::json::parse(line);
    EXPECT_EQ(event.at(1), "o");
    events.push_back({event.at(0).get<double>(), event.at(2).get<std::string>()});
    if (events.size() > 1) {
      EXPECT_GE(events.back().seconds, events[events.size() - 2].seconds);
    }
  }
  return events;
}

// The cast replayed through a terminal emulator: at the final key it shows what the PC's
// text memory holds in the DAC's colours, as preview composes it; at the end an empty screen.
TEST(MksfxRecordTest, TheCastIsTheTerminalDrawingOfTheSameRun) {
  TempFolder folder;
  ToolRun run =
      RunTool({MKSFX, "record", DEMO_INSTALLER, "-o", folder.Path("RUN.GIF").string(), "--cast",
               folder.Path("RUN.CAST").string(), "--keys", "1s dest Enter 1s Space 5s Enter"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  ToolRun preview = RunTool({MKSFX, "preview", DEMO_INSTALLER, "-o",
                             folder.Path("DONE.BIN").string(), "--state", "done"});
  ASSERT_EQ(preview.exitCode, 0) << preview.standardError;
  const std::vector<CastEvent> events = ReadCast(folder.Read("RUN.CAST"));
  ASSERT_GT(events.size(), 100u);
  EXPECT_NEAR(events.back().seconds, ReportedSeconds(run.standardOutput), 0.01);

  // Nothing is sent while the installer waits five seconds for the final key: the terminal
  // blinks by itself.
  size_t finalKey = 0;
  for (size_t i = 0; i + 1 < events.size(); ++i)
    if (events[i + 1].seconds - events[i].seconds >= 4.9) finalKey = i;
  ASSERT_GT(finalKey, 0u);
  PtyTerminal terminal;
  std::string sent;
  for (size_t i = 0; i <= finalKey; ++i) sent += events[i].bytes;
  terminal.Replay(sent);
  EXPECT_EQ(Differences(terminal, folder.Read("DONE.BIN")), "") << terminal.ScreenText();
  EXPECT_FALSE(terminal.CursorVisible());

  std::string rest;
  for (size_t i = finalKey + 1; i < events.size(); ++i) rest += events[i].bytes;
  terminal.Replay(rest);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const TerminalCell cell = terminal.Cell(column, row);
      ASSERT_TRUE(cell.glyph == U' ' && cell.background == Colour(0))
          << "(" << column << "," << row << ") is not blank";
    }
}

#ifdef CHROMIUM
// The rows of the player's terminal in a page's DOM, as text.
std::vector<std::string> PlayerRows(const std::string& dom) {
  std::vector<std::string> rows;
  const std::string mark = "class=\"ap-line\"";
  for (size_t at = dom.find(mark); at != std::string::npos;) {
    const size_t next = dom.find(mark, at + mark.size());
    std::string part = dom.substr(at, next == std::string::npos ? std::string::npos : next - at);
    part = part.substr(part.find('>') + 1);
    std::string text;
    bool inTag = false;
    for (char c : part.substr(0, part.rfind('<'))) {
      if (c == '<') inTag = true;
      if (!inTag) text += c;
      if (c == '>') inTag = false;
    }
    for (size_t amp; (amp = text.find("&amp;")) != std::string::npos;) text.replace(amp, 5, "&");
    rows.push_back(text);
    at = next;
  }
  return rows;
}

// Ctrl-Break at the prompt leaves the picture with "^C" in the field: the page, played to its
// end in a browser, shows that screen.
TEST(MksfxRecordTest, TheWebPagePlaysTheCastToItsEnd) {
  TempFolder folder;
  ToolRun run = RunTool({MKSFX, "record", DEMO_INSTALLER, "-o", folder.Path("RUN.GIF").string(),
                         "--html", folder.Path("RUN.HTML").string(), "--keys", "1s Break"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  // The player draws its terminal in animation frames, which headless Chromium runs in real
  // time while its virtual time races through the timers: the last frame could come after
  // the budget. In a copy of the page the frames come from a timer, on the virtual clock.
  std::string page = folder.Read("RUN.HTML");
  const size_t head = page.find("<script");
  ASSERT_NE(head, std::string::npos);
  page.insert(head,
              "<script>window.requestAnimationFrame = (draw) => "
              "setTimeout(() => draw(performance.now()), 16);</script>\n");
  folder.Write("TIMED.HTML", page);
  ToolRun browser =
      RunTool({CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
               "--user-data-dir=" + folder.Path("browser").string(), "--virtual-time-budget=20000",
               "--dump-dom", "file://" + folder.Path("TIMED.HTML").string()});
  ASSERT_EQ(browser.exitCode, 0) << browser.standardError;
  const std::vector<std::string> rows = PlayerRows(browser.standardOutput);
  ASSERT_GE(rows.size(), 25u) << browser.standardOutput.substr(0, 2000);
  EXPECT_EQ(rows[6].substr(37, 11), "destination");
  EXPECT_EQ(rows[7].substr(36, 2), "^C");
  EXPECT_EQ(rows[9].substr(41, 10), "user input");
}
#endif

// A picture that holds the start of an HTML comment and a script tag: in the page, the cast's
// element holds no "<" at all, so nothing in it can end the element or hide its end, and the
// player still reads the very cast that --cast writes.
TEST(MksfxRecordTest, WhatThePictureHoldsCannotBreakOutOfThePagesScript) {
  if (!WebPlayerBundled()) GTEST_SKIP() << "this mksfx carries no web player";
  TempFolder folder;
  std::string picture = TempFolder::ReadFileBytes(DEFAULT_PICTURE);
  const std::string text = "<!--<script></script>";
  for (size_t i = 0; i < text.size(); ++i) picture[2 * (80 * 21 + 2 + i)] = text[i];
  folder.Write("PICTURE.BIN", picture);
  folder.Write("REL/VIEW.EXE", "#!/bin/sh\n");
  ToolRun build = RunTool({MKSFX, "build", "--from", folder.Path("REL").string(), "--picture",
                           folder.Path("PICTURE.BIN").string(), "--accept-any-picture", "-o",
                           folder.Path("INSTALL").string()});
  ASSERT_EQ(build.exitCode, 0) << build.standardError;
  ToolRun run =
      RunTool({MKSFX, "record", folder.Path("INSTALL").string(), "-o",
               folder.Path("RUN.GIF").string(), "--cast", folder.Path("RUN.CAST").string(),
               "--html", folder.Path("RUN.HTML").string(), "--keys", "1s Break"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string cast = folder.Read("RUN.CAST");
  ASSERT_NE(cast.find("<!--<script>"), std::string::npos) << "the cast shows the picture's text";

  const std::string page = folder.Read("RUN.HTML");
  const std::string opening = "<script type=\"application/json\" id=\"cast\">";
  const size_t start = page.find(opening);
  ASSERT_NE(start, std::string::npos);
  const size_t from = start + opening.size();
  const size_t end = page.find("</script>", from);
  ASSERT_NE(end, std::string::npos);
  const std::string element = page.substr(from, end - from);
  EXPECT_EQ(element.find('<'), std::string::npos);
  std::istringstream embedded(element), written(cast);
  std::string line, writtenLine;
  size_t lines = 0;
  while (std::getline(written, writtenLine)) {
    ASSERT_TRUE(std::getline(embedded, line)) << "the page's cast ends early";
    EXPECT_EQ(nlohmann::json::parse(line), nlohmann::json::parse(writtenLine)) << "line " << lines;
    ++lines;
  }
  EXPECT_FALSE(std::getline(embedded, line)) << "the page's cast goes on";
  EXPECT_GT(lines, 1u);
}

TEST(MksfxRecordTest, RefusesWithAClearMessageAndLeavesNoFile) {
  TempFolder folder;
  folder.Write("NOTES.TXT", "just text");
  const std::string out = folder.Path("OUT.GIF").string();
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{DEMO_INSTALLER, "-o", out, "--keys", "1s dest Jump"}, "\"Jump\" is no key"},
      {{DEMO_INSTALLER, "-o", out, "--keys", "\"C:\\DEMO"}, "without its closing"},
      {{DEMO_INSTALLER, "-o", out, "--keys", "Enter"}, "the key script ran out"},
      {{DEMO_INSTALLER, "-o", out, "--keys", "@" + folder.Path("MISSING").string()},
       "the key script " + folder.Path("MISSING").string() + ": no such file"},
      {{folder.Path("NOTES.TXT").string(), "-o", out}, "NOTES.TXT"},
      {{DEMO_INSTALLER, "-o", folder.Path("NO/OUT.GIF").string()}, "NO does not exist"},
      {{DEMO_INSTALLER, "-o", out, "--cast", folder.Path("NO/OUT.CAST").string()},
       "--cast " + folder.Path("NO/OUT.CAST").string() + ": the folder"},
      {{DEMO_INSTALLER, "-o", out, "--cast", out}, "--cast " + out + " is the file -o names"},
      {{DEMO_INSTALLER, "-o", out, "--cast", folder.Path("OUT.CAST").string(), "--html",
        (folder.Path(".") / "OUT.GIF").string()},
       "is the file -o names"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {MKSFX, "record"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ToolRun run = RunTool(argv);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_THAT(run.standardError, HasSubstr(c.message));
    EXPECT_EQ(folder.List(), std::vector<std::string>{"NOTES.TXT"}) << c.message;
  }
}

}  // namespace
