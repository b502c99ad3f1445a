// PROBE: a stand-in for a release's viewer. It records that it ran, from where and in which
// directory, in VIEWED.TXT of the current directory, and ends with exit code 0.
#include "platform/directories.h"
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
  CloseByteStream(out);
  return 0;
}
