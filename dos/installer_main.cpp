// The DOS stub's entry point: the release block of this stub's own file is the one the run
// reads; startup and then the installer sequence follow. The PC's screen needs no check.
#include "installer/release_block.h"
#include "installer/sequence.h"
#include "installer/startup.h"

int main() {
  ActiveRelease = &TheReleaseBlock;
  RunStartup();
  RunInstallerSequence();
}
