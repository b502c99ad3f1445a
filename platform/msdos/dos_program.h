// What the DOS backend's parts share about the running program: its segments and the
// interrupt handlers it installs at start and takes down before it ends or runs another one.
#pragma once

#include <cstdint>

// Segment of the Program Segment Prefix; the program's own segment follows it.
extern uint16_t ProgramSegmentPrefix;

// The program's own segment (CS = DS = ES = SS).
inline uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// Gives DOS back the memory beyond the program's segment (DOS hands a program all it has at
// load), so that a child or a block asked for gets it; the DOS code, or 0.
uint16_t ShrinkToSegment();

// Ctrl-Break (INT 1Bh, INT 23h) and critical errors (INT 24h).
void InstallInterruptHandlers();
void RemoveInterruptHandlers();

extern "C" {
// Ctrl-Break was pressed and not yet acted on.
extern volatile uint8_t BreakNoted;
// A critical error was answered with "fail"; its device error number.
extern volatile uint8_t DeviceErrorSeen;
extern volatile uint8_t LastDeviceError;
}
