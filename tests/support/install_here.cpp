// Drives the installer's three waits with Enter: the destination prompt (the folder it
// started in), the key before unpacking and the key after it.
#include "tests/support/install_here.h"

#include "tests/support/pty_terminal.h"

std::string InstallHere(const std::string& installer, const std::string& folder) {
  PtyTerminal terminal;
  PtyOptions options;
  options.workingDirectory = folder;
  if (!terminal.Start({installer}, options)) return "did not start: " + terminal.Error();
  for (const char* wait :
       {"destination", "hit a key to start unpacking...", "press any key to exit!"}) {
    if (!terminal.WaitForText(wait))
      return std::string("never showed \"") + wait + "\":\n" + terminal.ScreenText();
    terminal.Press(TerminalKey::kEnter);
  }
  const ExitStatus status = terminal.WaitForExit();
  if (!status.ended) return "did not end after the last key:\n" + terminal.ScreenText();
  if (status.code != 0) return "ended with exit code " + std::to_string(status.code);
  return "";
}
