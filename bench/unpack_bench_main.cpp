// Unpacking throughput beside cp -r and the self-extractors a user would pick instead, and
// the builder's commands beside the tools they stand for (tar, openssl), all on the same
// generated release in the same directory, in one run. Every step runs as a process of its
// own, so each has its own peak memory; the installer's steps run this program again.
//
//   unpack_bench [--runs N] [--mib M] [--dir DIRECTORY] [--files many|few]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/unpack_bench_commands.h"
#include "bench/unpack_bench_release.h"
#include "package/separation.h"
#include "package/unpack.h"
#include "platform/testing/test_machine.h"
#include "platform/virtual/virtual_backend.h"
#include "release/release_block.h"

namespace fs = std::filesystem;

namespace {

ReleaseBlock benchBlock;  // 8192 rows: far too big for the stack

constexpr char kBlockFile[] = "BENCH.BLK";  // the table, for the installer's steps

// The installer's own steps, in a process of their own: `--engine separate|unpack|install
// WORK`, install being both as the installer runs them, one straight after the other.
int RunEngineStep(const std::string& step, const std::string& work) {
  std::ifstream in(fs::path(work) / kBlockFile, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&benchBlock), sizeof benchBlock)) return 1;
  // Drive C: is the work directory, and the start directory is its root.
  TestMachineReset();
  VirtualSetDriveRoot(work);
  VirtualSetOwnExecutablePath("C:\\INSTALL.EXE");
  if (chdir(work.c_str()) != 0) return 1;
  if (step == "separate" || step == "install") SeparatePackage(kBenchStubImageSize);
  if (step == "separate") return 0;
  NullUnpackObserver observer;
  Unpack(benchBlock, step == "install" ? Lit("C:\\OUT-INSTALL") : Lit("C:\\OUT-SFX"), observer);
  return fs::exists(fs::path(work) / kTempPackageName) ? 1 : 0;
}

// One timed step: its samples in seconds and its peak memory, or why it could not run.
struct Step {
  std::string name;
  std::function<bool()> prepare;     // untimed, before every run
  std::vector<std::string> command;  // timed
  std::vector<std::string> parts;    // or: the sum of these steps, run by run
  std::string reference;             // the step its ratio is taken against
  std::string missing;               // non-empty: not run, and why
  bool feedsNextStep = false;        // its output is the next step's input
  std::vector<double> seconds;
  long maxRssKiB = 0;

  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  // On a shared machine the other loads only ever slow a run down.
  double Best() const {
    return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
  }
};

bool FreshDirectory(const fs::path& dir) {
  std::error_code error;
  fs::remove_all(dir, error);
  return fs::create_directories(dir, error) && !error;
}

std::function<bool()> Removing(const fs::path& path) {
  return [path] {
    std::error_code error;
    fs::remove_all(path, error);
    return !error;
  };
}

std::function<bool()> Emptying(const fs::path& dir) {
  return [dir] { return FreshDirectory(dir); };
}

bool SameTree(const fs::path& a, const fs::path& b) {
  return RunCommand({"diff", "-r", "-q", a.string(), b.string()});
}

Step* Find(std::vector<Step>& steps, const std::string& name) {
  for (Step& s : steps)
    if (s.name == name) return &s;
  return nullptr;
}

void PrintTable(std::vector<Step>& steps, int64_t bytes) {
  std::printf("\n%-34s %9s %9s %9s %9s  %s\n", "step", "median s", "best s", "MiB/s", "RSS MiB",
              "ratio of medians (of bests)");
  for (Step& s : steps) {
    if (!s.missing.empty()) {
      std::printf("%-34s %s\n", s.name.c_str(), s.missing.c_str());
      continue;
    }
    double t = s.Median();
    std::printf("%-34s %9.3f %9.3f %9.1f %9.1f", s.name.c_str(), t, s.Best(), bytes / 1048576.0 / t,
                s.maxRssKiB / 1024.0);
    Step* ref = Find(steps, s.reference);
    if (ref != nullptr && ref != &s && ref->missing.empty())
      std::printf("  %5.2f x %s (%.2f x)", t / ref->Median(), ref->name.c_str(),
                  s.Best() / ref->Best());
    std::printf("\n");
  }
}

std::string SelfPath() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--engine") == 0) return RunEngineStep(argv[2], argv[3]);
  BenchOptions options{3, 64, "unpack-bench-work"};
  std::string files = "many";
  CLI::App app{"Unpacking beside cp -r and the usual self-extractors"};
  AddBenchOptions(app, options);
  app.add_option("--files", files, "many small entries, or few large ones")
      ->check(CLI::IsMember({"many", "few"}))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  const bool fewFiles = files == "few";
  std::error_code error;
  fs::create_directories(options.directory, error);
  const fs::path work = fs::canonical(options.directory, error);
  if (error) {
    std::fprintf(stderr, "cannot use %s\n", options.directory.c_str());
    return 1;
  }

  BenchRelease release;
  std::printf("generating %lld MiB in %s ...\n", static_cast<long long>(options.mebibytes),
              work.c_str());
  const BenchShape& shape = fewFiles ? kFewFiles : kManyFiles;
  if (!MakeBenchRelease(work.string(), options.mebibytes << 20, shape, benchBlock, release))
    return 1;
  {
    std::ofstream out(work / kBlockFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&benchBlock), sizeof benchBlock);
    if (!out) return 1;
  }
  const std::string self = SelfPath();
  const std::string source = release.sourceDirectory;
  const std::string mksfx = SFX_MKSFX_PATH;
  const fs::path tempPackage = work / kTempPackageName;
  const fs::path makeselfArchive = work / "MAKESELF.RUN";
  const fs::path unzipSfxArchive = work / "UNZIPSFX.EXE";
  const fs::path tarArchive = work / "RELEASE.TAR";
  const fs::path built = work / "MKSFX.EXE";  // the mksfx build step's output
  const fs::path tool = work / "TOOL.EXE";    // the same, made once, for the tool steps
  std::vector<Step> steps;
  auto add = [&](const std::string& name, const std::string& reference,
                 std::function<bool()> prepare, std::vector<std::string> command) -> Step& {
    Step s;
    s.name = name;
    s.reference = reference;
    s.prepare = std::move(prepare);
    s.command = std::move(command);
    steps.push_back(std::move(s));
    return steps.back();
  };
  auto sum = [&](const std::string& name, const std::string& reference,
                 std::vector<std::string> parts) {
    Step& s = add(name, reference, nullptr, {});
    s.parts = std::move(parts);
  };
  // The output folder of each extracting step, compared with the source at the end.
  std::vector<std::pair<std::string, fs::path>> outputs;

  const fs::path cpOutput = work / "OUT-CP";
  add("cp -r", "cp -r", Removing(cpOutput), {"cp", "-r", source, cpOutput.string()});
  outputs.emplace_back("cp -r", cpOutput);
  add("cp installer", "cp installer", Removing(work / "COPY.EXE"),
      {"cp", release.installerPath, (work / "COPY.EXE").string()});

  add("SeparatePackage", "cp installer", Removing(tempPackage),
      {self, "--engine", "separate", work.string()});
  steps.back().feedsNextStep = true;
  add("Unpack", "cp -r", Emptying(work / "OUT-SFX"), {self, "--engine", "unpack", work.string()});
  outputs.emplace_back("Unpack", work / "OUT-SFX");
  // Timed apart, each step starts after a sync, so the scratch package that Unpack erases is
  // on the disk by then, and erasing it costs several times what it does in an installer's
  // run, where the unpacking follows at once. The data path is timed as it runs.
  const fs::path installOutput = work / "OUT-INSTALL";
  add("SeparatePackage + Unpack", "cp -r",
      [=] { return Removing(tempPackage)() && Emptying(installOutput)(); },
      {self, "--engine", "install", work.string()});
  outputs.emplace_back("SeparatePackage + Unpack", installOutput);

  const bool toolsFit = benchBlock.entryCount <= 255;  // the stubs' table
  const bool haveTools = toolsFit && fs::exists(mksfx);
  const std::string noTools = !toolsFit ? "the table is too big for mksfx (--files few)"
                                        : "mksfx is not built (" + mksfx + ")";
  // The release has no program to start at the end; any file will do as its viewer.
  auto buildInto = [&](const fs::path& output) {
    return std::vector<std::string>{
        mksfx, "build",        "--from", source, "--viewer", "BIG1.BIN", "--accept-any-viewer",
        "-o",  output.string()};
  };
  add("tar -cf", "tar -cf", Removing(tarArchive),
      {"tar", "-cf", tarArchive.string(), "-C", source, "."});
  steps.back().feedsNextStep = true;
  add("mksfx build", "tar -cf", Removing(built), buildInto(built));
  if (!haveTools) steps.back().missing = noTools;

  const fs::path tarOutput = work / "OUT-TAR";
  add("tar -xf", "cp -r", Emptying(tarOutput),
      {"tar", "-xf", tarArchive.string(), "-C", tarOutput.string()});
  outputs.emplace_back("tar -xf", tarOutput);
  add("openssl dgst -sha256", "openssl dgst -sha256", nullptr,
      {"openssl", "dgst", "-sha256", haveTools ? tool.string() : release.installerPath});
  if (!HaveProgram("openssl")) steps.back().missing = "openssl is not installed";
  sum("openssl dgst + cp -r", "openssl dgst + cp -r", {"openssl dgst -sha256", "cp -r"});

  // Whether extract verifies by default, and so has --no-verify.
  const bool extractVerifies =
      haveTools && RunCommand({"sh", "-c", mksfx + " extract --help | grep -q -- --no-verify"});
  const fs::path extractOutput = work / "OUT-EXTRACT";
  add("mksfx extract", extractVerifies ? "openssl dgst + cp -r" : "cp -r", Emptying(extractOutput),
      {mksfx, "extract", "-q", tool.string(), "-C", extractOutput.string()});
  if (!haveTools) steps.back().missing = noTools;
  outputs.emplace_back("mksfx extract", extractOutput);
  const fs::path unverifiedOutput = work / "OUT-EXTRACT-NV";
  add("mksfx extract --no-verify", "cp -r", Emptying(unverifiedOutput),
      {mksfx, "extract", "-q", "--no-verify", tool.string(), "-C", unverifiedOutput.string()});
  if (!extractVerifies) steps.back().missing = haveTools ? "extract has no --no-verify" : noTools;
  outputs.emplace_back("mksfx extract --no-verify", unverifiedOutput);
  add("mksfx verify", "openssl dgst -sha256", nullptr,
      {mksfx, "verify", "--accept-any-viewer", tool.string()});
  if (!haveTools) steps.back().missing = noTools;
  add("mksfx list", "mksfx list", nullptr, {mksfx, "list", tool.string()});
  if (!haveTools) steps.back().missing = noTools;

  const fs::path makeselfOutput = work / "OUT-MAKESELF";
  add("makeself --nocomp", "cp -r", Emptying(makeselfOutput),
      MakeselfExtraction(makeselfArchive.string(), makeselfOutput.string()));
  if (!HaveProgram("makeself"))
    steps.back().missing = "makeself is not installed";
  else if (!MakeMakeselfArchive(source, makeselfArchive.string()))
    steps.back().missing = "the makeself archive could not be built";
  outputs.emplace_back("makeself --nocomp", makeselfOutput);

  const fs::path unzipSfxOutput = work / "OUT-UNZIPSFX";
  add("unzipsfx (stored zip)", "cp -r", Emptying(unzipSfxOutput),
      UnzipSfxExtraction(unzipSfxArchive.string(), unzipSfxOutput.string()));
  if (!HaveProgram("zip") || !fs::exists("/usr/bin/unzipsfx"))
    steps.back().missing = "zip or unzipsfx is not installed";
  else if (!MakeUnzipSfxArchive(source, unzipSfxArchive.string()))
    steps.back().missing = "the unzipsfx archive could not be built";
  outputs.emplace_back("unzipsfx (stored zip)", unzipSfxOutput);

  if (haveTools && !RunCommand(buildInto(tool))) {
    std::fprintf(stderr, "mksfx build failed\n");
    return 1;
  }

  for (int round = 1; round <= options.runs; ++round) {
    for (Step& s : steps) {
      if (!s.missing.empty() || s.command.empty()) continue;
      if (s.prepare && !s.prepare()) {
        std::fprintf(stderr, "%s: preparation failed\n", s.name.c_str());
        return 1;
      }
      sync();  // earlier steps' writes are not this step's work
      auto start = std::chrono::steady_clock::now();
      CommandRun run = RunMeasured(s.command);
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (!run.ok) {
        std::fprintf(stderr, "%s failed\n", s.name.c_str());
        return 1;
      }
      s.seconds.push_back(took.count());
      s.maxRssKiB = std::max(s.maxRssKiB, run.maxRssKiB);
      // Outputs go as soon as they are timed, but for the last round's, which are compared:
      // a page cache full of them would slow the steps after.
      if (round < options.runs && s.prepare && !s.feedsNextStep && !s.prepare()) return 1;
    }
    std::printf("round %d of %d done\n", round, options.runs);
  }

  // Every extractor must have produced the same tree, or its time means nothing.
  for (const auto& [name, dir] : outputs) {
    Step* s = Find(steps, name);
    if (s->missing.empty() && !SameTree(source, dir)) {
      std::fprintf(stderr, "%s did not reproduce the release\n", name.c_str());
      return 1;
    }
  }
  if (haveTools && !RunCommand({"cmp", tool.string(), built.string()})) {
    std::fprintf(stderr, "mksfx build made different installers from one folder\n");
    return 1;
  }

  for (Step& s : steps) {
    for (const std::string& name : s.parts) {
      Step* part = Find(steps, name);
      if (!part->missing.empty()) {
        s.missing = "needs " + name;
        break;
      }
      s.seconds.resize(part->seconds.size());
      for (size_t i = 0; i < part->seconds.size(); ++i) s.seconds[i] += part->seconds[i];
      s.maxRssKiB = std::max(s.maxRssKiB, part->maxRssKiB);
    }
  }

  std::printf(
      "\n%.1f MiB: %d large files, %d small ones in %d directories (%d entries); "
      "median and best of %d runs\n",
      release.packageBytes / 1048576.0, release.largeFiles, release.smallFiles, release.directories,
      benchBlock.entryCount, options.runs);
  PrintTable(steps, release.packageBytes);
  fs::remove_all(work, error);
  return 0;
}
