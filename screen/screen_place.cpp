// The saved progress-bar position.
#include "screen/screen_place.h"

ScreenPlace SavedBarPosition = {43, 8};
