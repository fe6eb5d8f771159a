// What the shell's screens share: how they are made (ScreenLayer.h), where
// the visible area lies, and the picture in its middle that the logo,
// splash and exit screens show.
#pragma once

#include <string>

#include "ember/2d/Director.h"
#include "game/ui/ScreenLayer.h"

namespace ember {
class Sprite;
}

// The centre of the visible part of the design area.
inline ember::Vec2 visibleCentre()
{
    ember::Director* director = ember::Director::getInstance();
    const ember::Size size = director->getVisibleSize();
    return director->getVisibleOrigin() + ember::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// Adds the image at the visible centre (z-order 0); a missing image is
// logged under `owner` and an empty sprite stands in.
ember::Sprite* addCentredPicture(ember::Node* parent, const std::string& fileName, const char* owner);
