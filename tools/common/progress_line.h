// A progress line on the standard error for work that may take long: shown only on a
// terminal, only once the work has lasted a second, redrawn at most ten times a second, and
// cleared when the work is done, so short work and redirected output stay quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // what heads the line ("mksfx verify: reading"); total is the bytes the work reads or
  // writes. Nothing is shown unless enabled.
  ProgressLine(std::string what, uint64_t total, bool enabled, std::FILE* out = stderr,
               Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The bytes the whole work takes, once it is known.
  void SetTotal(uint64_t total) { total_ = total; }
  // That many more bytes are done.
  void Advance(uint64_t bytes);
  // Takes the line off the terminal (it comes back at the next Advance after the delay).
  void Clear();

  // Whether progress is wanted: not silenced, and the standard error is a terminal.
  static bool Wanted(bool quiet);

  static constexpr std::chrono::milliseconds kDelay{1000};
  static constexpr std::chrono::milliseconds kRedraw{100};

 private:
  std::string what_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool enabled_;
  std::FILE* out_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_{};
  bool shown_ = false;
};
