// The options the benchmarks share, how many rounds, how many MiB and where they work, on
// CLI11 as mksfx's are.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

struct BenchOptions {
  int runs;
  int64_t mebibytes;
  std::string directory;
};

// --runs N, --mib M and --dir DIRECTORY, each defaulting to what options holds.
inline void AddBenchOptions(CLI::App& app, BenchOptions& options) {
  app.add_option("--runs", options.runs, "rounds; the best of them counts")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--mib", options.mebibytes, "MiB of data to work on")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--dir", options.directory, "the folder it works in (made when missing)")
      ->capture_default_str();
}
