// The stub's own release block: this build's values and the project's default picture. A
// builder finds it by its signature in the stub's file and patches a copy.
#include "stub/own_release_block.h"

#include "package/lzma_decoder.h"

namespace {

template <unsigned C, unsigned M>
constexpr FixedText<C> Literal(const char (&s)[M]) {
  static_assert(M - 1 <= C, "literal longer than its field");
  FixedText<C> t{};
  t.length = M - 1;
  for (unsigned i = 0; i + 1 < M; ++i) t.chars[i] = static_cast<uint8_t>(s[i]);
  return t;
}

template <unsigned M>
constexpr FixedText<kReleaserFieldLength> Releaser(const char (&s)[M]) {
  static_assert(M - 1 <= kReleaserFieldLength, "releaser longer than ten characters");
  FixedText<kReleaserFieldLength> field{};
  field.length = kReleaserFieldLength;
  for (unsigned i = 0; i < kReleaserFieldLength; ++i)
    field.chars[i] = i + 1 < M ? static_cast<uint8_t>(s[i] + 1) : 1;
  return field;
}

template <unsigned M>
constexpr FileEntry File(const char (&name)[M], int32_t offset, int32_t size) {
  return FileEntry{Literal<79>(name), offset, size, kFileEntry, kStoredEntry};
}

// Generated at build time by the default-picture program in tools/.
constexpr uint8_t kDefaultPicture[kTextBufferBytes] = {
#include "default_picture.inc"
};

constexpr ReleaseBlock DefaultBlock() {
  ReleaseBlock b{};
  for (unsigned i = 0; i < sizeof b.signature; ++i) b.signature[i] = kReleaseBlockSignature[i];
  b.layout = kReleaseBlockLayout;
  b.tableCapacity = kTableCapacity;
  b.stubImageSize = 0;  // set to the stub file's length by the post-link seal
  b.barStep = 4.0;
  b.viewerName = Literal<79>("\\TRV-INFO.EXE");
  // What this build's decoder runs: a builder compresses within it.
  b.decoderLiteralBits = kLzmaLiteralBitsCapacity | (kUnfiltersEntries ? kDecoderUnfilters : 0);
  b.decoderWindowBytes = kLzmaWindowCapacity;
  for (unsigned i = 0; i < kTextBufferBytes; ++i) b.screenImage[i] = kDefaultPicture[i];
  b.releaserField = Releaser("SFX TEAM");
  b.timeText = Literal<31>("00:58");
  b.dateText = Literal<31>("11-10-97");
  const FileEntry entries[] = {
      File("-TORVEN-.---", 0, 15),      File("FILE_ID.DIZ", 15, 559),
      File("FILE_ID.PCB", 574, 718),    File("FILE_ID.ANS", 1292, 647),
      File("TRV-APP.EXE", 1939, 25099), File("TRV-INFO.EXE", 27038, 18245),
  };
  b.entryCount = sizeof entries / sizeof entries[0];
  for (int32_t i = 0; i < b.entryCount; ++i) b.table[i] = entries[i];
  return b;
}

}  // namespace

// Kept whole in the stub's file even where nothing seems to read a field.
[[gnu::used]] constinit const ReleaseBlock TheReleaseBlock = DefaultBlock();
