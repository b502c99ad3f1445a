// PROBE: a stand-in for a release's viewer. It records that it ran, from where, in which
// directory and with which cursor shape (start and end line in hex), in VIEWED.TXT of the
// current directory, and ends with exit code 0.
#include "platform/directories.h"
#include "platform/msdos/far_memory.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
void WriteLine(ByteStream& out, TextView text) {
  for (uint8_t i = 0; i < text.length; ++i) WriteByte(out, text.chars[i]);
  WriteByte(out, 13);
  WriteByte(out, 10);
}
}  // namespace

int main() {
  ByteStream out;
  CreateByteStream(out, Lit("VIEWED.TXT"));
  WriteLine(out, OwnExecutablePath());
  WriteLine(out, CurrentDirectory());
  uint16_t shape = FarWord(0x40, 0x60);  // the BIOS keeps the end line, then the start line
  Text hex;
  Clear(hex);
  for (int shift = 12; shift >= 0; shift -= 4)
    Append(hex, "0123456789ABCDEF"[(shape >> shift) & 15]);
  WriteLine(out, hex);
  CloseByteStream(out);
  return 0;
}
