// The DOS stub's entry point: the release block of this stub's own file is the one the run
// reads; startup, whose console start takes over the screen, and then the installer sequence
// follow. It reads no arguments. The host stub's is host_main.cpp, which answers a few first.
#include "installer/sequence.h"
#include "installer/startup.h"
#include "stub/own_release_block.h"

int main() {
  RunStartup(TheReleaseBlock);
  RunInstallerSequence(TheReleaseBlock);
}
