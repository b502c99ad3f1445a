// Console fonts: the same glyphs written as PSF version 2, with a UTF-8 Unicode table, give
// the same code page 437 font as Debian's PSF version 1 original with its UCS-2 table; a
// small file that inflates without end is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/charset/cp437.h"
#include "tests/tools/release_folder.h"
#include "tools/pictures/psf_font.h"

namespace {

std::vector<uint8_t> Gunzip(const char* path) {
  std::vector<uint8_t> bytes;
  gzFile in = gzopen(path, "rb");
  if (in == nullptr) return bytes;
  uint8_t chunk[4096];
  for (int n; (n = gzread(in, chunk, sizeof chunk)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  gzclose(in);
  return bytes;
}

void PutLittle32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// PSF1 (magic 36 04, mode, glyph height; UCS-2 table) rewritten as PSF2 (UTF-8 table).
std::string AsPsf2(const std::vector<uint8_t>& psf1) {
  const uint32_t glyphs = (psf1[2] & 0x01) ? 512 : 256;
  const uint32_t height = psf1[3];
  std::string out = "\x72\xb5\x4a\x86";
  for (uint32_t v : {0u, 32u, 1u, glyphs, height, height, 8u}) PutLittle32(out, v);
  out.append(reinterpret_cast<const char*>(&psf1[4]), glyphs * height);
  size_t at = 4 + glyphs * height;
  for (uint32_t g = 0; g < glyphs && at + 1 < psf1.size(); ++g) {
    for (;;) {
      const uint16_t unit = static_cast<uint16_t>(psf1[at] | (psf1[at + 1] << 8));
      at += 2;
      if (unit == 0xFFFF) break;
      if (unit == 0xFFFE)
        out.push_back('\xFE');
      else
        AppendUtf8(out, unit);
    }
    out.push_back('\xFF');
  }
  return out;
}

TEST(PsfFont, VersionTwoWithAUtf8TableGivesTheSameGlyphs) {
  const std::vector<uint8_t> psf1 = Gunzip(kDefaultFontPath);
  ASSERT_GT(psf1.size(), 4u);
  ASSERT_EQ(psf1[0], 0x36);
  ASSERT_EQ(psf1[2] & 0x02, 0x02) << "the default font has a Unicode table";

  TempFolder folder;
  folder.Write("font.psfu", AsPsf2(psf1));
  auto original = ReadCodePageFont(kDefaultFontPath);
  auto rewritten = ReadCodePageFont(folder.Path("font.psfu").string());
  ASSERT_TRUE(original.ok()) << original.error();
  ASSERT_TRUE(rewritten.ok()) << rewritten.error();
  EXPECT_TRUE(original.value() == rewritten.value());
}

// A small file that inflates to 64 MiB ends as an error once it passes any font's size.
TEST(PsfFont, AFileThatInflatesPastAnyFontIsRefused) {
  TempFolder folder;
  const std::string path = folder.Path("bomb.psf.gz").string();
  gzFile out = gzopen(path.c_str(), "wb1");
  ASSERT_NE(out, nullptr);
  std::vector<uint8_t> zeros(1 << 20);
  for (int mib = 0; mib < 64; ++mib)
    ASSERT_EQ(gzwrite(out, zeros.data(), static_cast<unsigned>(zeros.size())),
              static_cast<int>(zeros.size()));
  gzclose(out);

  auto font = ReadCodePageFont(path);
  ASSERT_FALSE(font.ok());
  EXPECT_EQ(font.error(), "the font " + path + " passes 16 MiB; no console font is that large");
}

}  // namespace
