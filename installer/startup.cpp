// Startup in its fixed order. Each message is written only once its phase has succeeded.
#include "installer/startup.h"

#include "package/separation.h"
#include "platform/console.h"
#include "release/release_block.h"
#include "screen/screen_layout.h"

namespace {

constexpr uint8_t kStartupColour = 2;  // green, initials light green

}  // namespace

void SetCursorShape(uint8_t type) {
  // Keeps the index inside the table of four shapes, 0 to 3.
  if (type >= 4) return;
  SetCursorLines(kCursorShapes[type].start, kCursorShapes[type].end);
}

// A space only sets a flag; the next character takes it, is written bright, and the colour then
// drops back. In "file allocation" with colour 2, "f" and "a" are written in 10 and the rest in 2.
// A colour above 7 would push the sum past 15, the last foreground colour.
void WriteHighlighted(TextView message, uint8_t colour) {
  SetForeground(colour);
  bool highlightNext = true;
  for (uint8_t i = 0; i < message.length; ++i) {
    uint8_t ch = message.chars[i];
    if (highlightNext) {
      SetForeground(static_cast<uint8_t>(colour + 8));
      highlightNext = false;
    }
    if (ch == ' ') highlightNext = true;
    WriteText(ch);
    if (!highlightNext) SetForeground(colour);
  }
}

void RunStartup(const ReleaseBlock& release) {
  ConsoleStart();
  SetCursorShape(kCursorHidden);
  WriteLineBreak();
  // The checksum from separating the package is what CheckIndex needs below, so this order is
  // fixed.
  const uint32_t separatedCrc = SeparatePackage(release.stubImageSize);
  WriteHighlighted(Lit("separated installation package archive from executable..."),
                   kStartupColour);
  WriteLineBreak();
  CheckIndex(release, separatedCrc);
  WriteHighlighted(Lit("file allocation index read..."), kStartupColour);
}
