// PSF parsing: a small header, the glyph bitmaps, and an optional table of the Unicode
// characters each glyph stands for.
#include "tools/pictures/psf_font.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/charset/cp437.h"
#include "tools/common/cp437.h"
#include "tools/common/input_file.h"

const char kDefaultFontPath[] = "/usr/share/consolefonts/default8x16.psf.gz";

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint32_t kPsf2HasTable = 0x01;
// Far above any console font (65,536 glyphs of 32 x 32 with a table stay below it): a file
// that inflates past it is refused before it can take the memory.
constexpr size_t kLargestFontBytes = 16u << 20;

struct RawFont {
  uint32_t glyphs = 0, width = 0, height = 0, bytesPerGlyph = 0;
  const uint8_t* bitmaps = nullptr;
  std::map<char32_t, uint32_t> glyphOf;  // empty: no table
};

// gzip and plain files alike: gzread passes an uncompressed file through.
Result<std::vector<uint8_t>> ReadMaybeCompressed(const std::string& path) {
  // The file as stored is bounded too: gzread would pass a huge plain file through.
  auto opened = OpenInputFile(path, InputRules().AtMost(kLargestFontBytes, "a console font"));
  if (!opened.ok()) return Fail("font: " + opened.error());
  gzFile file = gzdopen(opened.value().Descriptor(), "rb");
  if (file == nullptr) return Fail("cannot open the font " + path);
  opened.value().Release();  // gzclose closes it
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  int n = 0;
  while (bytes.size() <= kLargestFontBytes && (n = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return Fail("cannot read the font " + path);
  if (bytes.size() > kLargestFontBytes)
    return Fail("the font " + path + " passes " + std::to_string(kLargestFontBytes >> 20) +
                " MiB; no console font is that large");
  return bytes;
}

uint32_t Load32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// A PSF 2 table entry: UTF-8 characters, sequences after 0xFE (skipped), 0xFF at the end.
void ReadPsf2Table(const std::vector<uint8_t>& b, size_t at, RawFont& font) {
  const std::string_view table(reinterpret_cast<const char*>(b.data()), b.size());
  for (uint32_t glyph = 0; glyph < font.glyphs && at < b.size(); ++glyph) {
    bool inSequence = false;
    while (at < b.size() && b[at] != 0xFF) {
      if (b[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      char32_t cp = 0;
      if (!NextUtf8CodePoint(table, at, cp)) {
        ++at;  // not a character: step over the byte
        continue;
      }
      if (!inSequence) font.glyphOf.emplace(cp, glyph);
    }
    ++at;
  }
}

Result<RawFont> ParseFont(const std::vector<uint8_t>& b) {
  RawFont font;
  if (b.size() >= 4 && std::memcmp(b.data(), kPsf1Magic, 2) == 0) {
    font.glyphs = (b[2] & kPsf1Has512) ? 512 : 256;
    font.width = 8;
    font.height = font.bytesPerGlyph = b[3];
    size_t tableAt = 4 + static_cast<size_t>(font.glyphs) * font.bytesPerGlyph;
    if (b.size() < tableAt) return Fail("is cut short");
    font.bitmaps = b.data() + 4;
    if (b[2] & kPsf1HasTable) {  // 16-bit code points, 0xFFFE starts a sequence, 0xFFFF ends
      size_t at = tableAt;
      for (uint32_t glyph = 0; glyph < font.glyphs && at + 1 < b.size(); ++glyph) {
        bool inSequence = false;
        for (; at + 1 < b.size(); at += 2) {
          uint16_t cp = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE)
            inSequence = true;
          else if (!inSequence)
            font.glyphOf.emplace(cp, glyph);
        }
        at += 2;
      }
    }
    return font;
  }
  if (b.size() >= 32 && std::memcmp(b.data(), kPsf2Magic, 4) == 0) {
    uint32_t headerBytes = Load32(b, 8), flags = Load32(b, 12);
    font.glyphs = Load32(b, 16);
    font.bytesPerGlyph = Load32(b, 20);
    font.height = Load32(b, 24);
    font.width = Load32(b, 28);
    size_t tableAt = headerBytes + static_cast<size_t>(font.glyphs) * font.bytesPerGlyph;
    if (b.size() < tableAt) return Fail("is cut short");
    font.bitmaps = b.data() + headerBytes;
    if (flags & kPsf2HasTable) ReadPsf2Table(b, tableAt, font);
    return font;
  }
  return Fail("is no PSF font");
}

}  // namespace

Result<CodePageFont> ReadCodePageFont(const std::string& path) {
  auto bytes = ReadMaybeCompressed(path);
  if (!bytes.ok()) return bytes.failure();
  auto parsed = ParseFont(bytes.value());
  if (!parsed.ok()) return Fail("the font " + path + " " + parsed.error());
  const RawFont& font = parsed.value();
  if (font.width != kGlyphWidth || font.height != kGlyphHeight || font.bytesPerGlyph != 16)
    return Fail("the font " + path + " has " + std::to_string(font.width) + " x " +
                std::to_string(font.height) + " glyphs; the PC's text screen needs 8 x 16");
  CodePageFont glyphs{};
  for (int code = 0; code < 256; ++code) {
    uint32_t glyph = static_cast<uint32_t>(code);
    if (!font.glyphOf.empty()) {
      char32_t cp = Cp437Glyph(static_cast<uint8_t>(code));
      if (code == 0 || code == 0xFF || cp == U' ') continue;  // blank cells stay blank
      auto found = font.glyphOf.find(cp);
      if (found == font.glyphOf.end())
        return Fail("the font " + path + " has no glyph for code page 437's character " +
                    std::to_string(code));
      glyph = found->second;
    }
    if (glyph >= font.glyphs) continue;
    std::memcpy(glyphs[static_cast<size_t>(code)].data(), font.bitmaps + glyph * 16u, 16);
  }
  return glyphs;
}
