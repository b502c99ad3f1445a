// The drive and directory current when the program started: DOS keeps one current directory
// for the shell and every program it runs, so the program gives them back however it ends.
#pragma once

// Notes the default drive and its current directory (at start, before anything changes them).
void KeepStartDirectory();
// Makes them current again; nothing when they could not be noted, failures ignored.
void ReturnToStartDirectory();
