// The stub's entry point, for the host and for DOS: the release block of this stub's own
// file is the one the run reads; startup, whose console start takes over the screen, and
// then the installer sequence follow.
#include "installer/sequence.h"
#include "installer/startup.h"
#include "stub/own_release_block.h"

int main() {
  RunStartup(TheReleaseBlock);
  RunInstallerSequence(TheReleaseBlock);
}
