// The stream is read where it lies in the file, after the stored entries; the decoder, its
// window and its checks are the installer's own.
#include "tools/installers/package_decoding.h"

#include <algorithm>
#include <string>

#include "package/lzma_decoder.h"
#include "package/x86_filter.h"
#include "tools/common/cp437.h"
#include "tools/manifests/release_rules.h"

namespace {

// Static: the decoder's state is far too big for the stack.
LzmaDecoder decoder;
// Shared by all calls, like the decoder above, so two streams must not be decoded at the same
// time.
X86DecodingSink unfiltering;

class FileStreamSource final : public LzmaSource {
 public:
  FileStreamSource(const ByteSource& file, uint64_t at, uint64_t bytes)
      : file_(file), at_(at), left_(bytes) {}
  uint16_t Fill(uint8_t* buffer, uint16_t capacity) override {
    // The request is cut to what is left of the stream: with a capacity of 4096 and 100 bytes
    // left, 100 are read. The result fits 16 bits because capacity does.
    const auto n = static_cast<uint16_t>(std::min<uint64_t>(capacity, left_));
    // The end of the stream and a failed read both return 0, and the position does not move.
    if (n == 0 || !file_.ReadAt(at_, std::span<uint8_t>(buffer, n)).ok()) return 0;
    at_ += n;
    left_ -= n;
    return n;
  }

 private:
  const ByteSource& file_;
  uint64_t at_;
  uint64_t left_;
};

class EntrySink final : public LzmaSink {
 public:
  explicit EntrySink(const DecodedBytes& decoded) : decoded_(decoded) {}
  void Take(const uint8_t* bytes, uint16_t count) override { decoded_(entry, bytes, count); }
  // Set before each entry is decoded, so that the callback learns which row the bytes belong to.
  size_t entry = 0;

 private:
  const DecodedBytes& decoded_;
};

}  // namespace

// The calls must keep their order: LzmaStart once, LzmaDecode for each stream entry in table
// order, LzmaFinish last. Every return after LzmaStart goes through LzmaFinish.
Status DecodePackageStream(const InstallerFile& installer, const ByteSource& file,
                           const DecodedBytes& decoded) {
  const BlockContents& b = installer.block;
  // A package without a stream succeeds at once, and the callback is never called.
  if (b.package.form != kLzmaPackage) return Ok();
  const uint64_t packageEnd = installer.fileBytes;
  const auto packed = static_cast<uint64_t>(b.package.packedBytes);
  // The stream is the tail of the file: with 1000 bytes in the file and 300 packed, it starts at
  // 700. The lengths come from the block, so the table check must have passed first.
  FileStreamSource source(file, packageEnd - packed, packed);
  const LzmaSettings settings = {b.package.literalContextBits, b.package.literalPositionBits,
                                 b.package.positionBits, b.package.windowBytes};
  if (!LzmaSettingsFit(settings))
    return Fail("the stream's settings (lc " + std::to_string(settings.literalContextBits) +
                ", lp " + std::to_string(settings.literalPositionBits) + ", pb " +
                std::to_string(settings.positionBits) + ", a window of " +
                std::to_string(settings.windowBytes) + " bytes) are none the decoder runs");
  if (LzmaStart(decoder, settings, source, b.package.packedBytes) != LzmaStatus::kOk) {
    LzmaFinish(decoder);
    return Fail("the stream is damaged at its start");
  }
  EntrySink sink(decoded);
  for (size_t i = 0; i < b.entries.size(); ++i) {
    const BlockEntry& e = b.entries[i];
    // Stored entries take nothing from the stream, so the decoder simply goes on with the next
    // stream entry where the last one ended.
    if (!InStream(e.storage)) continue;
    sink.entry = i;
    // A filtered entry is un-filtered as the installer does it, so that its CRC is the one
    // of the bytes it installs.
    const bool filtered = e.storage == kFilteredStreamEntry;
    // Start and Finish enclose one entry, so each filtered entry begins afresh. Finish comes
    // before the status is looked at and so also runs when decoding failed.
    if (filtered) unfiltering.Start(sink);
    const LzmaStatus status =
        LzmaDecode(decoder, e.size, filtered ? static_cast<LzmaSink&>(unfiltering) : sink);
    if (filtered) unfiltering.Finish();
    if (status != LzmaStatus::kOk) {
      LzmaFinish(decoder);
      return Fail("the stream is damaged in " + EntryLabel(i + 1, Cp437ToUtf8(e.name)) +
                  ": the installer stops there");
    }
  }
  // Here the result of LzmaFinish counts: every entry may have decoded and the stream still not
  // end at packedBytes.
  if (LzmaFinish(decoder) != LzmaStatus::kOk)
    return Fail("the stream does not end where the block says, after " +
                std::to_string(b.package.packedBytes) + " bytes");
  return Ok();
}
