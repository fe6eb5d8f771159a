// Sprites of the game's images and sheet frames that are never null: a
// missing image or frame is logged and gives an empty sprite, so a node
// tree built from them is always complete.
#pragma once

#include <string>

namespace ember {
class Sprite;
class SpriteFrame;
}

// An autoreleased sprite on the image file.
ember::Sprite* spriteFromFile(const std::string& fileName);
// An autoreleased sprite on the named frame of the sprite-frame cache.
ember::Sprite* spriteFromFrame(const std::string& frameName);
// The frame a loaded sheet packs the image file under (frames named by the
// file's path); null when no loaded sheet has it.
ember::SpriteFrame* packedFrame(const std::string& fileName);
// An autoreleased sprite on the image's packed frame when a loaded sheet
// has it (so it draws in one call with the rest of its family), else on the
// image file.
ember::Sprite* spriteFromSheetOrFile(const std::string& fileName);
