// The "any key" wait: takes one whole key, so no code of an extended key stays pending.
#pragma once

void WaitAnyKey();
