// LZCHECK: the LZMA decoder on DOS, its window in memory asked from DOS. Each stream file
// holds its settings, the sizes of its runs and the raw stream; the decoded bytes are
// compared with PLAIN.BIN as they come. Writes "ok NAME" or "FAIL NAME: ..." to CHECKS.TXT,
// the BIOS ticks a good stream took, then "end".
#include "package/lzma_decoder.h"
#include "platform/files.h"
#include "platform/msdos/dos_call.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/far_memory.h"
#include "tests/dosbox/programs/check_lines.h"

namespace {

ByteStream checks;
LzmaDecoder decoder;

void Put(const char* text) {
  PutText(checks, Lit(text));
}

void Result(bool ok, const char* name, const char* detail = "", uint32_t value = 0) {
  Put(ok ? "ok " : "FAIL ");
  Put(name);
  if (!ok && *detail != 0) {
    Put(": ");
    Put(detail);
    PutUnsigned(checks, value);
  }
  Put("\r\n");
}

// The stream after its header, from the file, in the pieces the decoder asks for.
class FileSource : public LzmaSource {
 public:
  explicit FileSource(RecordFile& file) : file_(file) {}
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    return ReadRecordsCounted(file_, buffer, capacity);
  }

 private:
  RecordFile& file_;
};

// Compares what it is given with PLAIN.BIN from its start.
class CompareSink : public LzmaSink {
 public:
  explicit CompareSink(RecordFile& plain) : plain_(plain) {}
  void Take(const uint8_t* bytes, uint16_t count) override {
    static uint8_t expected[kLzmaBufferBytes];
    if (count > kLzmaBufferBytes) {
      ++wrong;
      return;
    }
    uint16_t got = ReadRecordsCounted(plain_, expected, count);
    for (uint16_t i = 0; i < count; ++i)
      if (i >= got || bytes[i] != expected[i]) ++wrong;
    taken += count;
  }
  uint32_t taken = 0;
  uint32_t wrong = 0;

 private:
  RecordFile& plain_;
};

uint32_t Ticks() {
  return FarLong(0x40, 0x6C);
}

// Paragraphs of the largest block DOS could give now.
uint16_t LargestFreeBlock() {
  ShrinkToSegment();
  Registers r{};
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  DosCallSucceeded(r);
  return r.bx;
}

#pragma pack(push, 1)
struct Header {
  uint8_t lc, lp, pb;
  uint32_t windowBytes;
  uint8_t runCount;
  int32_t runs[8];
};
#pragma pack(pop)

struct Outcome {
  LzmaStatus start;
  bool ok;  // every run and the finish were kOk
  uint32_t taken;
  uint32_t wrong;
  uint32_t ticks;
};

Outcome Decode(const char* name) {
  RecordFile file, plain;
  OpenRecordFile(file, Lit(name), 1);
  OpenRecordFile(plain, Lit("PLAIN.BIN"), 1);
  Header h{};
  ReadRecords(file, &h, 8);
  if (h.runCount > 8) h.runCount = 8;
  ReadRecords(file, h.runs, static_cast<uint16_t>(4 * h.runCount));
  int32_t packed = RecordCount(file) - 8 - 4 * h.runCount;
  FileSource source(file);
  CompareSink sink(plain);
  LzmaSettings settings{h.lc, h.lp, h.pb, h.windowBytes};
  Outcome out{};
  uint32_t start = Ticks();
  out.start = LzmaStart(decoder, settings, source, packed);
  out.ok = out.start == LzmaStatus::kOk;
  for (uint8_t i = 0; out.ok && i < h.runCount; ++i)
    out.ok = LzmaDecode(decoder, h.runs[i], sink) == LzmaStatus::kOk;
  out.ok = LzmaFinish(decoder) == LzmaStatus::kOk && out.ok;
  out.ticks = Ticks() - start;
  out.taken = sink.taken;
  out.wrong = sink.wrong;
  CloseRecordFile(file);
  CloseRecordFile(plain);
  return out;
}

}  // namespace

int main() {
  CreateByteStream(checks, Lit("CHECKS.TXT"));
  uint16_t freeBefore = LargestFreeBlock();

  // A window of 200,000 bytes: matches reach back across many 64 KB segments.
  Outcome good = Decode("GOOD.LZ");
  Result(good.ok, "a stream with an end marker decodes");
  Result(good.wrong == 0, "to the bytes packed", "wrong bytes ", good.wrong);
  Result(good.taken == 300000, "all of them", "bytes ", good.taken);
  Result(LargestFreeBlock() == freeBefore, "the window is given back", "paragraphs ",
         LargestFreeBlock());

  Outcome plain = Decode("NOMARK.LZ");
  Result(plain.ok && plain.wrong == 0 && plain.taken == 300000,
         "a stream without an end marker decodes");

  Outcome cut = Decode("CUT.LZ");
  Result(!cut.ok, "a stream cut short is damaged");
  Result(cut.wrong == 0 && cut.taken < 300000, "what came before the cut is right", "wrong bytes ",
         cut.wrong);

  Outcome far = Decode("FARDIST.LZ");
  Result(!far.ok, "a distance beyond the window is damaged");
  Result(far.wrong == 0, "what came before it is right", "wrong bytes ", far.wrong);
  Result(LargestFreeBlock() == freeBefore, "and the window is given back", "paragraphs ",
         LargestFreeBlock());

  // With the free memory taken, the window cannot be had: refused, not damaged.
  Registers r{};
  r.ax = 0x4800;
  r.bx = freeBefore;
  bool held = DosCallSucceeded(r);
  uint16_t heldSegment = r.ax;
  Outcome starved = Decode("GOOD.LZ");
  Result(held && starved.start == LzmaStatus::kNoWindow && starved.taken == 0,
         "without the memory the window is refused");
  r = Registers{};
  r.ax = 0x4900;
  r.es = heldSegment;
  DosCallSucceeded(r);

  Put("ticks ");
  PutUnsigned(checks, good.ticks);
  Put("\r\n");
  Put("end\r\n");
  CloseByteStream(checks);
  return 0;
}
