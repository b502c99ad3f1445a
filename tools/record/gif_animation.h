// A recording as an animated GIF (giflib): 640 x 400 in the 8 x 16 font, each picture in
// its moment's DAC colours as a local colour table, only the changed rectangle stored, the
// unchanged pixels in it transparent.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/display.h"
#include "tools/common/result.h"
#include "tools/pictures/psf_font.h"
#include "tools/record/screen_recording.h"

// Loops forever, as an animation on a web page does; the same recording gives the same bytes.
Result<std::vector<uint8_t>> GifOfRecording(const ScreenRecording& recording,
                                            const CodePageFont& font);

// The snapshot as the text screen the renderer draws.
TextScreen TextScreenOf(const ScreenSnapshot& snapshot);
