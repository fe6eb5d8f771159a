// Sprites of the game's images and sheet frames that are never null: a
// missing image or frame is logged and gives an empty sprite, so a node
// tree built from them is always complete.
#pragma once

#include <string>

namespace ember {
class Sprite;
}

// An autoreleased sprite on the image file.
ember::Sprite* spriteFromFile(const std::string& fileName);
// An autoreleased sprite on the named frame of the sprite-frame cache.
ember::Sprite* spriteFromFrame(const std::string& frameName);
