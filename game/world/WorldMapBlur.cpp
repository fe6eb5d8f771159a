#include "game/world/WorldMapBlur.h"

#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/ui/BoardArt.h"

namespace {

// The blur shows where the masking image has left the screen clear.
constexpr ember::BlendFunc kBlurBlend{GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA};
// The blurred picture is a quarter of the map's size.
constexpr float kBlurScale = 4.0f;

} // namespace

WorldMapBlur* WorldMapBlur::create()
{
    auto* blur = new (std::nothrow) WorldMapBlur();
    if (blur && blur->init()) {
        blur->autorelease();
        return blur;
    }
    delete blur;
    return nullptr;
}

bool WorldMapBlur::init()
{
    if (!Layer::init()) return false;
    ember::Director* director = ember::Director::getInstance();
    const ember::Size size = director->getVisibleSize();
    const ember::Vec2 origin = director->getVisibleOrigin();
    BoardArt art;
    art.loadSheet("ui/worldMap.plist");
    ember::Sprite* blur = art.frameSprite("worldMap_blur.png");
    blur->setPosition(size.width / 2 + origin.x + 420, size.height / 2 + origin.y + 400);
    blur->setBlendFunc(kBlurBlend);
    blur->setScale(kBlurScale);
    addChild(blur, 1);
    return true;
}
