// One state as the checks take it: the screen surveyed and drawn as it
// stands, again without its labels, again with its labels lifted over every
// picture, and, where labels lie under a shade, without them and without
// the shades (see ScreenShot).
#pragma once

#include "ScreenChecks.h"

class GalleryView;

// `modal`: a pop-up or panel holds the screen. The screen is drawn as it
// stood afterwards, and no game time passes.
ScreenShot shootScreen(GalleryView& view, bool modal);
