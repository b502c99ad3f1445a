// What the palette fades cost on the host terminal: the wall time of FadeOut + FadeIn against
// the real clock, and the bytes the host console sends per fade frame and per full picture.
//
//   fade_bench [--runs N] [--picture FILE]
//
// The fades run in a child of this program on a pseudo-terminal of 80 x 25 read back through
// libvterm, so the bytes are the ones a terminal really receives.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host/host_console.h"
#include "platform/pc/display.h"
#include "screen/palette_fader.h"
#include "screen/wait_any_key.h"
#include "tests/support/pty_terminal.h"

namespace {

constexpr double kFadeSeconds = kFadeSteps * kFrameNs / 1e9;  // 64 frames at 70 Hz

struct Options {
  int runs = 3;
  std::string picture = SFX_DEFAULT_PICTURE;  // the build's default picture
  bool child = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--runs" && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--picture" && hasValue) {
      options.picture = argv[++i];
    } else if (arg == "--child") {
      options.child = true;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--picture FILE]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// The picture file, or (when it cannot be read) block cells whose colours change from cell to
// cell, the costliest screen for a terminal. The second result names what was used.
std::vector<uint8_t> LoadPicture(const std::string& path, std::string& used) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (bytes.size() == kTextBufferBytes) {
    used = path;
    return bytes;
  }
  used = "a generated picture with new colours in every cell";
  bytes.assign(kTextBufferBytes, 0);
  for (unsigned cell = 0; cell < kTextBufferBytes / 2; ++cell) {
    bytes[2 * cell] = 0xB0 + cell % 3;
    bytes[2 * cell + 1] = static_cast<uint8_t>((cell * 7 + cell / 80 * 13) % 128);
  }
  return bytes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs on the pseudo-terminal. Tells the parent on the standard error when each phase's
// frames have been written, then waits for a key, so the parent can count bytes in between.
int RunChild(const Options& options) {
  if (!HostConsoleAvailable()) return 1;
  std::string used;
  std::vector<uint8_t> picture = LoadPicture(options.picture, used);

  KeyReady();  // a poll presents the blank screen
  std::fprintf(stderr, "blank\n");
  WaitAnyKey();

  std::memcpy(TextBuffer(), picture.data(), kTextBufferBytes);
  KeyReady();
  std::fprintf(stderr, "picture\n");
  WaitAnyKey();

  for (int run = 0; run < options.runs; ++run) {
    SavePalette();
    auto start = std::chrono::steady_clock::now();
    FadeOut();
    double out = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    FadeIn();
    double in = SecondsSince(start);
    std::fprintf(stderr, "fade %.6f %.6f\n", out, in);
  }
  KeyReady();
  std::fprintf(stderr, "faded\n");
  WaitAnyKey();
  return 0;
}

bool WaitForPhase(PtyTerminal& terminal, const std::string& phase, std::chrono::milliseconds wait) {
  bool reached = terminal.WaitUntil(
      [&] { return terminal.StandardError().find(phase + "\n") != std::string::npos; }, wait);
  terminal.Pump();
  if (!reached) std::fprintf(stderr, "fade_bench: the child never reached \"%s\"\n", phase.c_str());
  return reached;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int RunParent(const Options& options, const char* self) {
  std::string used;
  LoadPicture(options.picture, used);

  PtyTerminal terminal;
  PtyOptions ptyOptions;
  ptyOptions.captureOutput = true;
  if (!terminal.Start(
          {self, "--child", "--runs", std::to_string(options.runs), "--picture", options.picture},
          ptyOptions)) {
    std::fprintf(stderr, "fade_bench: %s\n", terminal.Error().c_str());
    return 1;
  }
  const std::chrono::milliseconds phaseWait{5000};
  if (!WaitForPhase(terminal, "blank", phaseWait)) return 1;
  size_t blankBytes = terminal.BytesReceived();
  terminal.Type(" ");
  if (!WaitForPhase(terminal, "picture", phaseWait)) return 1;
  size_t pictureBytes = terminal.BytesReceived();
  terminal.Type(" ");
  if (!WaitForPhase(terminal, "faded", phaseWait * (options.runs + 1))) return 1;
  size_t fadedBytes = terminal.BytesReceived();
  terminal.Type(" ");
  ExitStatus status = terminal.WaitForExit();
  if (!status.ended || status.code != 0) {
    std::fprintf(stderr, "fade_bench: the child ended badly (code %d, signal %d)\n%s", status.code,
                 status.signal, terminal.StandardError().c_str());
    return 1;
  }

  std::vector<double> outs, ins, pairs;
  std::istringstream lines(terminal.StandardError());
  for (std::string line; std::getline(lines, line);) {
    double out = 0, in = 0;
    if (std::sscanf(line.c_str(), "fade %lf %lf", &out, &in) != 2) continue;
    outs.push_back(out);
    ins.push_back(in);
    pairs.push_back(out + in);
  }

  const double frames = 2.0 * kFadeSteps * options.runs;
  std::printf("picture: %s\n", used.c_str());
  std::printf("fade pairs: %d on an 80 x 25 pseudo-terminal\n\n", options.runs);
  std::printf("%-28s %10s %10s\n", "wall time (median)", "measured", "64 frames");
  std::printf("%-28s %9.3fs %9.3fs\n", "FadeOut", Median(outs), kFadeSeconds);
  std::printf("%-28s %9.3fs %9.3fs\n", "FadeIn", Median(ins), kFadeSeconds);
  std::printf("%-28s %9.3fs %9.3fs\n", "FadeOut + FadeIn", Median(pairs), 2 * kFadeSeconds);
  std::printf("\n%-28s %10s\n", "bytes to the terminal", "bytes");
  std::printf("%-28s %10zu\n", "full picture", pictureBytes - blankBytes);
  std::printf("%-28s %10.0f\n", "per fade frame (mean)", (fadedBytes - pictureBytes) / frames);
  std::printf("%-28s %10zu\n", "all fades", fadedBytes - pictureBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.child) return RunChild(options);
  return RunParent(options, "/proc/self/exe");
}
