// Replacing the running scene by another screen through the router, with
// the transitions the screens use. When the next screen cannot be built
// (the router logs it) the running scene stays and the call returns false.
#pragma once

#include "game/shell/ScreenRouter.h"

// Fades out to black and the new screen in.
bool fadeToScreen(ScreenId screen, float seconds);
// Blends the running scene into the new screen.
bool crossFadeToScreen(ScreenId screen, float seconds);
