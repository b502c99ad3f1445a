// Unpacking throughput beside cp -r and the self-extractors a user would pick instead, all
// on the same generated release in the same directory, in one run.
//
//   unpack_bench [--runs N] [--mib M] [--dir DIRECTORY]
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

#include "bench/unpack_bench_commands.h"
#include "bench/unpack_bench_release.h"
#include "installer/release_block.h"
#include "package/unpack.h"
#include "platform/testing/test_machine.h"
#if __has_include("package/separation.h")
#include "package/separation.h"
#define BENCH_HAS_SEPARATION 1
#endif

namespace fs = std::filesystem;

namespace {

ReleaseBlock benchBlock;  // 8192 rows: far too big for the stack

struct Options {
  int runs = 3;
  int64_t mebibytes = 64;
  std::string directory = "unpack-bench-work";
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--runs" && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--mib" && hasValue) {
      options.mebibytes = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--dir" && hasValue) {
      options.directory = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--mib M] [--dir DIRECTORY]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// One timed step: its samples in seconds, or why it could not run.
struct Step {
  std::string name;
  std::function<bool()> prepare;  // untimed, before every run
  std::function<bool()> run;      // timed
  std::string reference;          // the step its ratio is taken against
  std::string missing;            // non-empty: not run, and why
  std::vector<double> seconds;

  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
};

Step MakeStep(const std::string& name, const std::string& reference, std::function<bool()> prepare,
              std::function<bool()> run) {
  Step s;
  s.name = name;
  s.reference = reference;
  s.prepare = std::move(prepare);
  s.run = std::move(run);
  return s;
}

bool FreshDirectory(const fs::path& dir) {
  std::error_code error;
  fs::remove_all(dir, error);
  return fs::create_directories(dir, error) && !error;
}

bool SameTree(const fs::path& a, const fs::path& b) {
  return RunCommand({"diff", "-r", "-q", a.string(), b.string()});
}

// What SeparatePackage does, for a build that lacks it.
[[maybe_unused]] bool CopyPackage(const std::string& installer, const fs::path& target) {
  std::ifstream in(installer, std::ios::binary);
  in.seekg(kBenchStubImageSize);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return static_cast<bool>(out);
}

Step* Find(std::vector<Step>& steps, const std::string& name) {
  for (Step& s : steps)
    if (s.name == name) return &s;
  return nullptr;
}

void PrintTable(std::vector<Step>& steps, int64_t bytes) {
  std::printf("\n%-30s %9s %9s %10s\n", "step", "seconds", "MiB/s", "ratio");
  for (Step& s : steps) {
    if (!s.missing.empty()) {
      std::printf("%-30s %s\n", s.name.c_str(), s.missing.c_str());
      continue;
    }
    double t = s.Median();
    std::printf("%-30s %9.3f %9.1f", s.name.c_str(), t, bytes / 1048576.0 / t);
    Step* ref = Find(steps, s.reference);
    if (ref != nullptr && ref != &s && ref->missing.empty())
      std::printf(" %6.2f x %s", t / ref->Median(), ref->name.c_str());
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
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
  if (!MakeBenchRelease(work.string(), options.mebibytes << 20, benchBlock, release)) return 1;
  ActiveRelease = &benchBlock;

  // Drive C: is the work directory, and the start directory is its root.
  TestMachineReset();
  TestSetDriveRoot(work.string());
  TestSetOwnExecutablePath("C:\\INSTALL.EXE");
  if (chdir(work.c_str()) != 0) return 1;

  const fs::path tempPackage = work / kTempPackageName;
  const fs::path makeselfArchive = work / "MAKESELF.RUN";
  const fs::path unzipSfxArchive = work / "UNZIPSFX.EXE";
  std::vector<Step> steps;

  const fs::path cpOutput = work / "OUT-CP";
  const fs::path unpackOutput = work / "OUT-SFX";
  const fs::path makeselfOutput = work / "OUT-MAKESELF";
  const fs::path unzipSfxOutput = work / "OUT-UNZIPSFX";

  steps.push_back(MakeStep(
      "cp -r", "cp -r", [&] { return fs::remove_all(cpOutput, error), true; },
      [&] {
        return RunCommand({"cp", "-r", release.sourceDirectory, cpOutput.string()});
      }));
  steps.push_back(MakeStep(
      "cp installer", "cp installer", [&] { return fs::remove(work / "COPY.EXE", error), true; },
      [&] {
        return RunCommand({"cp", release.installerPath, (work / "COPY.EXE").string()});
      }));
#ifdef BENCH_HAS_SEPARATION
  steps.push_back(MakeStep(
      "SeparatePackage", "cp installer", [&] { return fs::remove(tempPackage, error), true; },
      [&] { return SeparatePackage(kBenchStubImageSize), true; }));
#else
  steps.push_back(MakeStep("SeparatePackage", "cp installer", nullptr, nullptr));
  steps.back().missing = "not built here (package/separation.h missing)";
#endif
  steps.push_back(MakeStep(
      "Unpack", "cp -r",
      [&] {
#ifndef BENCH_HAS_SEPARATION
        // Without the separation step the package is put in place untimed.
        if (!CopyPackage(release.installerPath, tempPackage)) return false;
#endif
        TestPushKey('x');  // for the final any-key wait
        return FreshDirectory(unpackOutput);
      },
      [&] {
        NullUnpackObserver observer;
        Unpack(Lit("C:\\OUT-SFX"), observer);
        return !fs::exists(tempPackage);
      }));
  // Filled in from the two steps above.
  steps.push_back(MakeStep("SeparatePackage + Unpack", "cp -r", nullptr, nullptr));

  steps.push_back(MakeStep(
      "makeself --nocomp", "cp -r", [&] { return FreshDirectory(makeselfOutput); },
      [&] {
        return RunCommand(MakeselfExtraction(makeselfArchive.string(), makeselfOutput.string()));
      }));
  if (!HaveProgram("makeself"))
    steps.back().missing = "makeself is not installed";
  else if (!MakeMakeselfArchive(release.sourceDirectory, makeselfArchive.string()))
    steps.back().missing = "the makeself archive could not be built";

  steps.push_back(MakeStep(
      "unzipsfx (stored zip)", "cp -r", [&] { return FreshDirectory(unzipSfxOutput); },
      [&] {
        return RunCommand(UnzipSfxExtraction(unzipSfxArchive.string(), unzipSfxOutput.string()));
      }));
  if (!HaveProgram("zip") || !fs::exists("/usr/bin/unzipsfx"))
    steps.back().missing = "zip or unzipsfx is not installed";
  else if (!MakeUnzipSfxArchive(release.sourceDirectory, unzipSfxArchive.string()))
    steps.back().missing = "the unzipsfx archive could not be built";

  for (int round = 1; round <= options.runs; ++round) {
    for (Step& s : steps) {
      if (!s.missing.empty() || !s.run) continue;
      if (s.prepare && !s.prepare()) {
        std::fprintf(stderr, "%s: preparation failed\n", s.name.c_str());
        return 1;
      }
      sync();  // earlier steps' writes are not this step's work
      auto start = std::chrono::steady_clock::now();
      bool ok = s.run();
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (!ok) {
        std::fprintf(stderr, "%s failed\n", s.name.c_str());
        return 1;
      }
      s.seconds.push_back(took.count());
    }
    std::printf("round %d of %d done\n", round, options.runs);
  }

  // Every extractor must have produced the same tree, or its time means nothing.
  const fs::path source = release.sourceDirectory;
  const std::pair<const char*, fs::path> outputs[] = {{"cp -r", cpOutput},
                                                      {"Unpack", unpackOutput},
                                                      {"makeself --nocomp", makeselfOutput},
                                                      {"unzipsfx (stored zip)", unzipSfxOutput}};
  for (const auto& [name, dir] : outputs) {
    Step* s = Find(steps, name);
    if (s->missing.empty() && !SameTree(source, dir)) {
      std::fprintf(stderr, "%s did not reproduce the release\n", name);
      return 1;
    }
  }

  Step* separate = Find(steps, "SeparatePackage");
  Step* unpack = Find(steps, "Unpack");
  Step* both = Find(steps, "SeparatePackage + Unpack");
  if (separate->missing.empty()) {
    for (size_t i = 0; i < unpack->seconds.size(); ++i)
      both->seconds.push_back(separate->seconds[i] + unpack->seconds[i]);
  } else {
    both->missing = "needs SeparatePackage";
  }

  std::printf(
      "\n%.1f MiB: %d large files, %d small ones in %d directories (%d entries); "
      "median of %d runs\n",
      release.packageBytes / 1048576.0, release.largeFiles, release.smallFiles, release.directories,
      benchBlock.entryCount, options.runs);
  PrintTable(steps, release.packageBytes);
  fs::remove_all(work, error);
  return 0;
}
