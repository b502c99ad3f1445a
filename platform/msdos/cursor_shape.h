// The cursor shape DOS had when the console started, given back whenever the program leaves
// the screen to DOS or to another program, and the program's own shape taken up again.
#pragma once

// The shape at ConsoleStart (nothing before it).
void ShowStartCursorShape();
// The shape the program last set (nothing before ConsoleStart).
void ShowProgramCursorShape();
