// The design resolution the screens are laid out in, chosen from the
// window's frame size: 960 x 640 for frames at most 640 high and at most
// 3:2 wide; otherwise 768 high for frames up to 1.4:1 whose height is a
// whole multiple of 768, else 640 high, as wide as the frame's ratio makes
// it. Every layout is built for a landscape design at least 4:3 wide, so a
// frame narrower than 4:3 (5:4, portrait) gets the design of the 4:3 frame
// of its own width, letterboxed above and below, instead of a design as
// narrow as the frame that would cut every screen. A frame without area
// gets 960 x 640.
#pragma once

#include "ember/math/Geometry.h"

ember::Size designResolutionFor(const ember::Size& frameSize);
