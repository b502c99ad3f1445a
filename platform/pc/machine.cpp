// The one emulated PC of the process and its power-on state.
#include "platform/pc/machine.h"

PcMachine ThePc;

void ResetPc(PcMachine& pc) {
  ResetTextScreen(pc.screen);
  ResetVgaDac(pc.dac);
  ResetKeyboard(pc.keyboard);
  pc.hasRetrace = true;
}
