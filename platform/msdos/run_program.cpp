// Running another program (INT 21h 4Bh): the program's memory is first shrunk to its one
// segment so the child gets the rest, and the cursor shape, the Ctrl-Break and the
// critical-error handlers are DOS's own while it runs, so the child meets DOS as it was.
#include "platform/msdos/cursor_shape.h"
#include "platform/msdos/dos_call.h"
#include "platform/msdos/dos_program.h"
#include "platform/msdos/text_memory.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"

namespace {

constexpr uint8_t kLongestCommandLine = 126;
constexpr uint16_t kFirstFcb = 0x5C;  // the PSP's two default FCBs, handed on to the child
constexpr uint16_t kSecondFcb = 0x6C;

#pragma pack(push, 1)
struct ExecParameters {
  uint16_t environment;  // 0: a copy of this program's environment
  uint16_t commandTailOffset;
  uint16_t commandTailSegment;
  uint16_t firstFcbOffset;
  uint16_t firstFcbSegment;
  uint16_t secondFcbOffset;
  uint16_t secondFcbSegment;
};
#pragma pack(pop)

}  // namespace

uint16_t RunProgram(TextView path, TextView commandLine) {
  if (!IsDosProgramName(path)) return kInvalidFormat;
  SettleTextBuffer();
  uint16_t shrunk = ShrinkToSegment();
  if (shrunk != 0) return shrunk;

  DosName program = DosNameOf(path, kMaxFileNameLength);
  // The command tail: its length, the characters, and a carriage return.
  uint8_t tail[kLongestCommandLine + 2];
  uint8_t n = commandLine.length < kLongestCommandLine ? commandLine.length : kLongestCommandLine;
  tail[0] = n;
  for (uint8_t i = 0; i < n; ++i) tail[1 + i] = commandLine.chars[i];
  tail[1 + n] = 13;

  uint16_t segment = ProgramSegment();
  ExecParameters parameters{
      0, Near(tail), segment, kFirstFcb, ProgramSegmentPrefix, kSecondFcb, ProgramSegmentPrefix};
  Registers r{};
  r.ax = 0x4B00;
  r.dx = Near(program.chars);
  r.bx = Near(&parameters);
  ShowStartCursorShape();
  RemoveInterruptHandlers();
  bool started = DosCallSucceeded(r);
  InstallInterruptHandlers();
  ShowProgramCursorShape();
  return started ? 0 : r.ax;
}
