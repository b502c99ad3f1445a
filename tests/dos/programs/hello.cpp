// The smallest DOS program of the toolchain: a line on the standard output and a file.
#include <cstdint>

#include "platform/dos/interrupts.h"

namespace {
void WriteHandle(uint16_t handle, const char* s, uint16_t n) {
  Registers r{};
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = n;
  r.dx = Near(s);
  CallDos(r);
}
}  // namespace

int main() {
  static const char kLine[] = "hello from DOS\r\n";
  WriteHandle(1, kLine, sizeof kLine - 1);
  Registers r{};
  r.ax = 0x3C00;
  static const char kName[] = "HELLO.TXT";
  r.dx = Near(kName);
  CallDos(r);
  uint16_t handle = r.ax;
  WriteHandle(handle, kLine, sizeof kLine - 1);
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  CallDos(r);
  return 7;
}
