// The one emulated PC of the process and its power-on state.
#include "platform/pc/machine.h"

namespace {

PcMachine PoweredOn() {
  PcMachine pc;
  ResetPc(pc);
  return pc;
}

}  // namespace

// Powered on before main, so a backend that never resets it still shows the text palette.
PcMachine ThePc = PoweredOn();

void ResetPc(PcMachine& pc) {
  ResetTextScreen(pc.screen);
  ResetVgaDac(pc.dac);
  ResetKeyboard(pc.keyboard);
  pc.hasRetrace = true;
}
