// Leaving the running screen for another through a fade, the way every game
// screen changes: the next screen is built first, so that a screen that
// cannot be built leaves the player where they are rather than on an empty
// scene.
#pragma once

#include "game/shell/ScreenRouter.h"

// Builds the screen; when it cannot be built (the router logs why) nothing
// changes and the result is false. Otherwise every event listener is
// removed (a screen's fixed-priority listeners would outlive it) and the
// director fades to the new scene over `seconds`.
bool fadeToScreen(ScreenId screen, float seconds);
