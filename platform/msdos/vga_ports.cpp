// The VGA ports, read and written directly. Stores lent through TextBuffer reach the text
// memory first, so a fade never shows a screen older than the program's last stores.
#include "platform/vga_ports.h"

#include "platform/msdos/text_memory.h"

uint8_t PortIn(uint16_t port) {
  SettleTextBuffer();
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortOut(uint16_t port, uint8_t value) {
  SettleTextBuffer();
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}
