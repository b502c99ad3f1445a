// Writes the streams LZCHECK decodes on DOS, made by liblzma: PLAIN.BIN and, for it, GOOD.LZ
// (an end marker), NOMARK.LZ (none), CUT.LZ (its last bytes missing) and FARDIST.LZ (said to
// have a window its distances pass). Each is lc, lp, pb, the window (4 bytes), the count of
// runs and each run's size (4 bytes), then the raw stream; all little-endian.
//   lzma_streams FOLDER
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/raw_lzma.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPlainBytes = 300000;
const std::vector<int32_t> kRuns = {70000, 1, 129999, 100000};

// Text with a block of noise every 90,000 bytes or so, which only a far match can repeat.
Bytes Plain() {
  std::mt19937 random(86);
  Bytes noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  static const char* const kWords[] = {"INSTALL ",   "the ",   "files ", "to ",
                                       "C:\\GAMES ", "press ", "any ",   "key\r\n"};
  Bytes out;
  while (out.size() < kPlainBytes) {
    if (out.size() % 90000 < 40) out.insert(out.end(), noise.begin(), noise.end());
    std::string word = kWords[random() % 8];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(kPlainBytes);
  return out;
}

void Put32(Bytes& to, uint32_t value) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteStream(const std::string& path, const RawLzmaOptions& options, uint32_t windowBytes,
                 const Bytes& stream) {
  Bytes file = {static_cast<uint8_t>(options.literalContextBits),
                static_cast<uint8_t>(options.literalPositionBits),
                static_cast<uint8_t>(options.positionBits)};
  Put32(file, windowBytes);
  file.push_back(static_cast<uint8_t>(kRuns.size()));
  for (int32_t run : kRuns) Put32(file, static_cast<uint32_t>(run));
  file.insert(file.end(), stream.begin(), stream.end());
  return Write(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  Bytes plain = Plain();
  RawLzmaOptions options;
  options.literalContextBits = 2;  // what the DOS stub has probabilities for
  options.windowBytes = 200000;
  auto marked = RawLzmaEncode(plain, options);
  options.endMarker = false;
  auto unmarked = RawLzmaEncode(plain, options);
  if (!marked || !unmarked) {
    std::fprintf(stderr, "liblzma could not encode\n");
    return 1;
  }
  Bytes cut(marked->begin(), marked->end() - 100);
  bool ok = Write(folder + "/PLAIN.BIN", plain) &&
            WriteStream(folder + "/GOOD.LZ", options, options.windowBytes, *marked) &&
            WriteStream(folder + "/NOMARK.LZ", options, options.windowBytes, *unmarked) &&
            WriteStream(folder + "/CUT.LZ", options, options.windowBytes, cut) &&
            WriteStream(folder + "/FARDIST.LZ", options, 65536, *marked);
  if (!ok) std::fprintf(stderr, "cannot write the streams into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
