// The directory the program was started in, held from before main, and the standard streams
// made whole before any file can take their numbers.
#pragma once

// Hands the start directory to the DOS services as held for the whole run. A directory that
// cannot be named exactly (deleted, or a path longer than a DOS text holds) ends the run here
// with a line on the standard error and the run-time error report (code 3), before anything
// is written.
void HoldStartDirectory();
