// The world map drawn as it was before it drew only what shows: the map and
// the bars blended, the map drawn under the bars too, no open sea around
// it (or the sea kept, to compare what lies beyond the map), the masking
// image as a sprite of its own over the screen (darkening what lies below
// and leaving its alpha in the frame buffer) and the blurred picture whole,
// blended by that alpha. With the sea kept in both, the pixels must come
// out as the screen draws them now, at a higher cost; the tests and the
// world map benchmark compare the two.
#pragma once

#include <GLES2/gl2.h>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "game/world/WorldMapBlur.h"
#include "game/world/WorldMapLayer.h"
#include "game/world/WorldMapScene.h"

namespace worldmapbefore {

enum class Sea
{
    Hidden,
    Kept
};

// Changes a built screen, before its first frame, to draw as before.
inline void drawAsBefore(WorldMapScene* screen, Sea sea = Sea::Hidden)
{
    const ember::Size size = ember::Director::getInstance()->getVisibleSize();
    ember::SpriteFrame* mapFrame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName("worldMap.png");
    for (ember::Node* child : screen->worldMap->getChildren()) {
        auto* map = dynamic_cast<ember::Sprite*>(child);
        if (!map || !map->isFrameDisplayed(mapFrame)) continue;
        map->setBlendFunc(ember::BlendFunc::ALPHA_PREMULTIPLIED);
    }
    if (screen->worldMap->seaLayer && sea == Sea::Hidden) screen->worldMap->seaLayer->setVisible(false);

    screen->worldMap->drawOnlyWithin(ember::Rect());
    screen->worldMap->blurLayer->drawOnlyWithin(ember::Rect());
    ember::SpriteFrame* barFrame = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName("titleBG_top.png");
    for (ember::Node* child : screen->getChildren()) {
        auto* bar = dynamic_cast<ember::Sprite*>(child);
        if (bar && bar->isFrameDisplayed(barFrame)) bar->setBlendFunc(ember::BlendFunc::ALPHA_PREMULTIPLIED);
    }

    ember::Sprite* mask = ember::Sprite::create("ui/maskingBG.png");
    if (!mask) return;
    const ember::Size image = mask->getContentSize();
    mask->setScale(size.width / image.width, size.height / image.height);
    mask->setBlendFunc({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    mask->setPosition(size.width / 2, size.height / 2);
    screen->addChild(mask, 8);

    WorldMapBlur* blur = screen->worldMap->blurLayer;
    ember::Node* masked = blur->getChildByName("worldmap.blur");
    ember::Sprite* whole = ember::Sprite::createWithSpriteFrameName("worldMap_blur.png");
    if (!masked || !whole) return;
    masked->setVisible(false);
    whole->setPosition(masked->getPosition());
    whole->setScale(masked->getScale());
    whole->setBlendFunc({GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA});
    blur->addChild(whole, 1);
}

} // namespace worldmapbefore
