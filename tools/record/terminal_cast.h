// A recording as an asciicast (version 2) file: what the installer's terminal backend sends
// to an 80 x 25 terminal, drawn by its own presenter, at the moment the display changed.
#pragma once

#include <string>

#include "tools/record/screen_recording.h"

std::string CastOfRecording(const ScreenRecording& recording);
