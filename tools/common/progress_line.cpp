// The line is "WHAT: 412 of 1,024 MiB (40%)", rewritten in place with a carriage return.
#include "tools/common/progress_line.h"

#include <unistd.h>

#include "tools/common/cp437.h"

namespace {

std::string Grouped(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that leaves a multiple of three to write, itself included:
    // for "1024", i = 1 leaves 3 and gives "1,024".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

ProgressLine::ProgressLine(std::string what, uint64_t total, bool enabled, std::FILE* out,
                           Clock clock)
    : what_(ShownHostText(what)),  // it names paths as the user gave them
      total_(total),
      enabled_(enabled),
      out_(out),
      clock_(std::move(clock)),
      start_(clock_()) {}

bool ProgressLine::Wanted(bool quiet) {
  return !quiet && isatty(STDERR_FILENO) == 1;
}

void ProgressLine::Advance(uint64_t bytes) {
  done_ += bytes;
  if (!enabled_) return;
  const auto now = clock_();
  // The delay counts from construction. After Clear, shown_ is false, so the next Advance past the
  // delay draws at once without waiting for kRedraw.
  if (now - start_ < kDelay || (shown_ && now - drawn_ < kRedraw)) return;
  const bool mebibytes = total_ >= (uint64_t{1} << 20);
  const uint64_t unit = mebibytes ? uint64_t{1} << 20 : uint64_t{1} << 10;
  // Capped for the display alone: done_ may pass total_ when bytes are read twice or the total was
  // set too low.
  const uint64_t done = done_ < total_ ? done_ : total_;
  const unsigned percent = total_ == 0 ? 100 : static_cast<unsigned>(done * 100 / total_);
  // Rounds to the nearest unit: in KiB, 1535 bytes show as 1 and 1536 as 2.
  auto units = [&](uint64_t bytes) { return Grouped((bytes + unit / 2) / unit); };
  std::fprintf(out_, "\r\x1b[K%s: %s of %s %s (%u%%)", what_.c_str(), units(done).c_str(),
               units(total_).c_str(), mebibytes ? "MiB" : "KiB", percent);
  std::fflush(out_);
  drawn_ = now;
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  shown_ = false;
}
