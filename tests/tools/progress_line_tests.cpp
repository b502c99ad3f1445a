// The progress line of long work: quiet for the first second and when not wanted, redrawn at
// most ten times a second, cleared at the end; and the build and the readers feed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/release_folder.h"
#include "tests/tools/tool_runner.h"
#include "tools/common/progress_line.h"
#include "tools/common/progress_source.h"
#include "tools/installers/installer_build.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// What a progress line writes, with a clock the test moves.
class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override { out_ = open_memstream(&buffer_, &size_); }
  void TearDown() override {
    std::fclose(out_);
    std::free(buffer_);
  }
  ProgressLine::Clock Clock() {
    return [this] { return std::chrono::steady_clock::time_point(now_); };
  }
  std::string Written() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }

  std::chrono::steady_clock::duration now_{};
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* out_ = nullptr;
};

TEST_F(ProgressLineTest, ShowsOnlyAfterASecondAndRedrawsAtMostTenTimesASecond) {
  {
    ProgressLine line("mksfx build: writing X", 4 << 20, true, out_, Clock());
    line.Advance(1 << 20);
    now_ = 900ms;
    line.Advance(1 << 20);
    EXPECT_EQ(Written(), "") << "work shorter than a second shows nothing";
    now_ = 1000ms;
    line.Advance(0);
    EXPECT_EQ(Written(), "\r\x1b[Kmksfx build: writing X: 2 of 4 MiB (50%)");
    now_ = 1050ms;
    line.Advance(1 << 20);
    EXPECT_EQ(Written(), "\r\x1b[Kmksfx build: writing X: 2 of 4 MiB (50%)") << "too soon";
    now_ = 1100ms;
    line.Advance(0);
    EXPECT_THAT(Written(), testing::EndsWith("\r\x1b[Kmksfx build: writing X: 3 of 4 MiB (75%)"));
  }
  EXPECT_THAT(Written(), testing::EndsWith("(75%)\r\x1b[K")) << "cleared when the work ends";
}

TEST_F(ProgressLineTest, SmallWorkCountsKibibytesAndUnwantedProgressShowsNothing) {
  {
    ProgressLine line("w", 3000, true, out_, Clock());
    now_ = 2s;
    line.Advance(1500);
    line.Clear();
    line.Clear();
  }
  EXPECT_EQ(Written(), "\r\x1b[Kw: 1 of 3 KiB (50%)\r\x1b[K");
  {
    ProgressLine quiet("q", 3000, false, out_, Clock());
    now_ = 5s;
    quiet.Advance(3000);
  }
  EXPECT_THAT(Written(), testing::EndsWith("(50%)\r\x1b[K")) << "nothing more when not wanted";
}

// Each write of the package and each read of a source counts, up to the whole.
TEST_F(ProgressLineTest, TheBuildAndTheReadersReportEveryByte) {
  TempFolder folder;
  WriteRelease(folder, MixedRelease());
  BuildRequest request;
  request.manifest = folder.Path("release.toml");
  request.output = folder.Path("OUT");
  request.stub = SFX_STUB;
  // A second passes at each look at the clock: every report after the first is drawn.
  auto tick = [this] {
    now_ += 1s;
    return std::chrono::steady_clock::time_point(now_);
  };
  {
    ProgressLine line("build", 0, true, out_, tick);
    request.progress = &line;
    ASSERT_TRUE(BuildInstaller(request).ok());
  }
  // 25 + 2 x 3000 + 700 + 400 package bytes of the mixed release.
  EXPECT_THAT(Written(), HasSubstr("build: 7 of 7 KiB (100%)"));

  const std::string bytes = folder.Read("OUT");
  const MemorySource memory(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  {
    ProgressLine line("read", bytes.size(), true, out_, tick);
    const ProgressSource source(memory, line);
    std::vector<uint8_t> half(bytes.size() / 2), rest(bytes.size() - half.size());
    ASSERT_TRUE(source.ReadAt(0, half).ok());
    ASSERT_TRUE(source.ReadAt(half.size(), rest).ok());
    EXPECT_FALSE(source.ReadAt(bytes.size(), rest).ok()) << "past the end: counted as nothing";
  }
  EXPECT_THAT(Written(), HasSubstr("(49%)"));
  EXPECT_THAT(Written(), testing::EndsWith("(100%)\r\x1b[K"));
}

// On a pipe the commands stay quiet, and --quiet is taken by each.
TEST(MksfxProgress, NoProgressLineWhenTheStandardErrorIsNoTerminal) {
  TempFolder folder;
  WriteRelease(folder, MixedRelease());
  const std::string out = folder.Path("OUT").string();
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {MKSFX, "build", folder.Path("release.toml").string(), "-o", out},
           {MKSFX, "build", folder.Path("release.toml").string(), "-o", out, "--quiet"},
           {MKSFX, "verify", out},
           {MKSFX, "verify", "-q", out},
           {MKSFX, "extract", out, "-C", folder.Path("X").string()},
           {MKSFX, "extract", "--quiet", out, "-C", folder.Path("Y").string()}}) {
    ToolRun run = RunTool(argv);
    SCOPED_TRACE(testing::PrintToString(argv));
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardError.find('\r'), std::string::npos) << run.standardError;
  }
}

}  // namespace
