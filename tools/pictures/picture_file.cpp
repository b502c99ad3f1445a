// Pictures from files: ANSI art is drawn, a screen image is taken as it is.
#include "tools/pictures/picture_file.h"

#include <cstring>

#include "tools/common/input_file.h"

namespace {

// Far above any ANSI art an 80 x 25 screen can show: a larger file is refused unread.
constexpr uint64_t kLargestArtBytes = 16u << 20;
// A screen image with the end-of-file mark and the largest SAUCE record with comments.
constexpr uint64_t kLargestImageFileBytes = kTextBufferBytes + 1 + 5 + 255 * 64 + 128;

}  // namespace

bool IsAnsiArtPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return end == ".ans";
}

Result<ConvertedArt> ReadPictureFile(const std::string& path) {
  const bool art = IsAnsiArtPath(path);
  auto file =
      OpenInputFile(path, art ? InputRules().AtMost(kLargestArtBytes, "ANSI art") : InputRules());
  if (!file.ok()) return file.failure();
  if (!art && file.value().Size() > kLargestImageFileBytes)
    return Fail(path + " has " + std::to_string(file.value().Size()) +
                " bytes; a screen image has exactly " + std::to_string(kTextBufferBytes) +
                " (ANSI art is read from a file ending in .ANS)");
  auto bytes = ReadOpenedFile(file.value(), path);
  if (!bytes.ok()) return bytes.failure();
  if (art) return ConvertAnsiArt(bytes.value());
  std::span<const uint8_t> image = WithoutSauce(bytes.value());
  // Art tools put the end-of-file mark between the image and its SAUCE record.
  if (image.size() == kTextBufferBytes + 1 && image.back() == 0x1A)
    image = image.first(kTextBufferBytes);
  if (image.size() != kTextBufferBytes)
    return Fail(path + " has " + std::to_string(image.size()) +
                " bytes; a screen image has exactly " + std::to_string(kTextBufferBytes) +
                " (ANSI art is read from a file ending in .ANS)");
  ConvertedArt picture{};
  std::memcpy(picture.image.data(), image.data(), kTextBufferBytes);
  return picture;
}
