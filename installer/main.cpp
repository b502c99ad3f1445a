// The stub's entry point: the host terminal becomes the PC console, the release block of
// this stub's own file is the one the run reads, and startup begins.
#include "installer/release_block.h"
#include "installer/sequence.h"
#include "installer/startup.h"
#include "platform/host/host_console.h"
#include "platform/process.h"

int main() {
  if (!HostConsoleAvailable()) return 1;
  ActiveRelease = &TheReleaseBlock;
  RunStartup();
  RunInstallerSequence();
}
