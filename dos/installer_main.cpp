// The DOS stub's entry point: the release block of this stub's own file is the one the run
// reads, and startup begins. The DOS console needs no check: the PC's screen is there.
#include "installer/release_block.h"
#include "installer/startup.h"
#include "platform/process.h"

int main() {
  ActiveRelease = &TheReleaseBlock;
  RunStartup();
  EndProgram(0);
}
