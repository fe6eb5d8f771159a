// Replacing the running scene by another screen through the router, with
// the transitions the screens use. When the next screen cannot be built
// (the router logs it) the running scene stays and the call returns false.
#pragma once

#include "game/router/ScreenRouter.h"

// Fades out to black and the new screen in.
bool fadeToScreen(ScreenId screen, float seconds);
// Leaving a screen: every listener goes first (a screen's fixed-priority
// ones would outlive it), then the fade to the new screen, so the listeners
// that screen registers as it builds stay. When it cannot be built, every
// listener taken comes back as it was (the screen's buttons work on).
bool clearListenersAndFadeTo(ScreenId screen, float seconds);
// Blends the running scene into the new screen.
bool crossFadeToScreen(ScreenId screen, float seconds);
