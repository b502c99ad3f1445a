// The VGA ports on the emulated PC: the DAC's index and data ports, and the input status
// port whose bit 3 follows the backend's clock through the 70 Hz frame.
#include "platform/vga_ports.h"

#include "platform/pc/display.h"
#include "platform/pc/machine.h"

namespace {

// Reading the status port is how a program waits for the display, so this is where the
// backend presents a frame. While no retrace is in progress the read also lets time pass
// up to the next one: a polling loop then never spins a host core, and a wait for the
// retrace ends exactly when it begins.
uint8_t ReadInputStatus() {
  BackendPoll();
  if (!ThePc.hasRetrace) return 0;
  uint64_t now = BackendNowNs();
  if (InVerticalRetrace(now)) return kVerticalRetraceBit;
  BackendIdleUntil(NextRetraceStart(now));
  return 0;
}

}  // namespace

uint8_t PortIn(uint16_t port) {
  switch (port) {
    case kDacDataPort:
      return DacReadData(ThePc.dac);
    case kDacWriteIndexPort:
      return ThePc.dac.writeIndex;
    case kInputStatusPort:
      return ReadInputStatus();
    default:
      return 0xFF;  // nothing answers: the bus floats high
  }
}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacReadIndexPort:
      DacSetReadIndex(ThePc.dac, value);
      return;
    case kDacWriteIndexPort:
      DacSetWriteIndex(ThePc.dac, value);
      return;
    case kDacDataPort:
      DacWriteData(ThePc.dac, value);
      return;
    default:
      return;
  }
}
