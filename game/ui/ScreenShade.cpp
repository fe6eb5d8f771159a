#include "game/ui/ScreenShade.h"

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"

namespace {

// Where a stretch is needed, a little beyond the visible area, so that
// rounding leaves no line of it uncovered.
constexpr float kBleed = 4.0f;
const ember::Size kWidestDesign(1536.0f, 768.0f);

// The scale along one axis: the usual one where it covers the visible
// length, else one that covers it with a bleed on either side.
float coveringScale(float usual, float pictureLength, float visibleLength)
{
    if (usual * pictureLength >= visibleLength) return usual;
    return (visibleLength + 2 * kBleed) / pictureLength;
}

} // namespace

ember::MenuItemSprite* createScreenShade(ember::Sprite* picture, ember::Sprite* pressed,
                                         const ember::MenuItem::Callback& callback, const std::string& name)
{
    ember::MenuItemSprite* shade = ember::MenuItemSprite::createWithCallback(picture, pressed, callback);
    if (!shade) return nullptr;
    shade->setName(name);
    ember::ui::inspector::markModal(shade);
    // Without a view yet, the window's design size, else the widest design
    // area a screen is laid out in.
    ember::Director* director = ember::Director::getInstance();
    ember::Size visible = director->getVisibleSize();
    if (!(visible.width > 0.0f && visible.height > 0.0f)) visible = director->getWinSize();
    if (!(visible.width > 0.0f && visible.height > 0.0f)) visible = kWidestDesign;
    const ember::Size size = shade->getContentSize();
    if (!(size.width > 0.0f && size.height > 0.0f)) {
        shade->setScale(kScreenShadeScaleX, kScreenShadeScaleY);
        return shade;
    }
    shade->setScale(coveringScale(kScreenShadeScaleX, size.width, visible.width),
                    coveringScale(kScreenShadeScaleY, size.height, visible.height));
    return shade;
}
