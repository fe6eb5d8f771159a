/*
 * Creates sprites from image files, cached frames or packed sheets, and passes each sprite through
 * one helper that swaps null for an empty one, so callers can use it without a null test.
 */
#include "game/model/SpriteLoading.h"

#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/base/Log.h"

namespace {

ember::Sprite* orEmpty(ember::Sprite* sprite)
{
    return sprite ? sprite : ember::Sprite::create();
}

} // namespace

ember::Sprite* spriteFromFile(const std::string& fileName)
{
    // The texture cache has already named the missing image.
    return orEmpty(ember::Sprite::create(fileName));
}

ember::Sprite* spriteFromFrame(const std::string& frameName)
{
    ember::Sprite* sprite = ember::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) ember::log("missing sprite frame \"%s\"; an empty sprite stands in", frameName.c_str());
    return orEmpty(sprite);
}

ember::SpriteFrame* packedFrame(const std::string& fileName)
{
    return ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName);
}

ember::Sprite* spriteFromSheetOrFile(const std::string& fileName)
{
    // A packed frame wins over the file; a null frame only means that no loaded sheet has the
    // image, so the file is tried next.
    if (ember::SpriteFrame* frame = packedFrame(fileName)) return orEmpty(ember::Sprite::createWithSpriteFrame(frame));
    return spriteFromFile(fileName);
}
