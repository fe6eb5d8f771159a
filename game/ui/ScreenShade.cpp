#include "game/ui/ScreenShade.h"

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/ui/UiInspector.h"

namespace {

// A little beyond the visible area, so that rounding leaves no line of it
// uncovered.
constexpr float kBleed = 4.0f;
const ember::Size kWidestDesign(1536.0f, 768.0f);

} // namespace

ember::MenuItemSprite* createScreenShade(ember::Sprite* picture, ember::Sprite* pressed,
                                         const ember::MenuItem::Callback& callback, const std::string& name)
{
    ember::MenuItemSprite* shade = ember::MenuItemSprite::createWithCallback(picture, pressed, callback);
    if (!shade) return nullptr;
    shade->setName(name);
    fitScreenShade(shade);
    ember::ui::inspector::markModal(shade);
    return shade;
}

void fitScreenShade(ember::MenuItemSprite* shade)
{
    // Without a view yet, the window's design size, else the widest design
    // area a screen is laid out in.
    ember::Director* director = ember::Director::getInstance();
    ember::Size visible = director->getVisibleSize();
    if (!(visible.width > 0.0f && visible.height > 0.0f)) visible = director->getWinSize();
    if (!(visible.width > 0.0f && visible.height > 0.0f)) visible = kWidestDesign;
    const ember::Size picture = shade->getContentSize();
    if (!(picture.width > 0.0f && picture.height > 0.0f)) return;
    shade->setScale((visible.width + 2 * kBleed) / picture.width, (visible.height + 2 * kBleed) / picture.height);
}
