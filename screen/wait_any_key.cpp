// The "any key" wait.
#include "screen/wait_any_key.h"

#include "platform/console.h"

void WaitAnyKey() {
  while (!KeyReady()) {
  }
  // An extended key reads as 0 and then its scan code; take both.
  if (TakeKey() == 0) TakeKey();
}
