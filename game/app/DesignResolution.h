// The design resolution the screens are laid out in, chosen from the
// window's frame size: 960 x 640 for frames at most 640 high and at most
// 3:2 wide; otherwise 768 high for frames up to 1.4:1 whose height is a
// whole multiple of 768, else 640 high, as wide as the frame's ratio makes
// it. A frame without area gets 960 x 640.
#pragma once

#include "ember/math/Geometry.h"

ember::Size designResolutionFor(const ember::Size& frameSize);
