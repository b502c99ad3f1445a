// Pictures from files: ANSI art is drawn, a screen image is taken as it is.
#include "tools/pictures/picture_file.h"

#include <cstring>

#include "tools/installers/release_block_io.h"

bool IsAnsiArtPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return end == ".ans";
}

Result<ConvertedArt> ReadPictureFile(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes.ok()) return bytes.failure();
  if (IsAnsiArtPath(path)) return ConvertAnsiArt(bytes.value());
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
