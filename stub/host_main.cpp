// The host stub's entry point: the few arguments it answers without the screen, then, as on
// DOS (main.cpp), startup and the installer sequence over the release block of its own file.
#include "installer/sequence.h"
#include "installer/startup.h"
#include "stub/host_arguments.h"
#include "stub/own_release_block.h"

int main(int argc, char** argv) {
  const int answered = AnswerHostArguments(argc, argv, TheReleaseBlock);
  if (answered >= 0) return answered;
  RunStartup(TheReleaseBlock);
  RunInstallerSequence(TheReleaseBlock);
}
