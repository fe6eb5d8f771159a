/*
 * Builds the page text and the two arrow buttons of a paged panel, and moves the text into view.
 * addPageLabel() parks the label beyond the right edge and slideInPageLabel() brings it in, so the
 * label stays out of view until that second call. Nothing is kept here between calls: the nodes
 * are added to the panel, and the caller gets plain pointers to them.
 */
#include "game/gate/GatePageControls.h"

#include <cstdio>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "ember/2d/Layer.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/ui/BattleText.h"
#include "game/ui/BoardArt.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr float kLabelMargin = 40.0f;
// Added to the shown x while the label is parked. In a window 960 wide its right edge waits at 960
// - 40 + 200 = 1120, so text up to 160 wide is out of view.
constexpr float kLabelHiddenShift = 200.0f;
constexpr float kLabelY = 14.0f;

float visibleWidth()
{
    return ember::Director::getInstance()->getVisibleSize().width;
}

ember::MenuItem* arrowButton(BoardArt& art, const std::function<void(ember::Ref*)>& callback)
{
    return ember::MenuItemSprite::create(art.frameSprite("btn_nextSelect_n.png"),
                                         art.frameSprite("btn_nextSelect_s.png"),
                                         art.frameSprite("btn_nextSelect_d.png"), callback);
}

} // namespace

std::string formatPageLabel(int page, int pageCount)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", page, pageCount);
    return text;
}

ember::Node* addPageLabel(ember::Layer* panel, BoardArt& art, const std::string& text)
{
    TextStyle style;
    style.fontSize = 24;
    style.outline = 2;
    style.shadow = true;
    ember::Node* label = art.label(text, kNumberFont, style);
    label->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    label->setPosition(visibleWidth() - kLabelMargin + kLabelHiddenShift, kLabelY);
    panel->addChild(label, 2);
    return label;
}

void slideInPageLabel(ember::Node* label)
{
    if (!label) return;
    const float shownX = visibleWidth() - kLabelMargin;
    // A slide still running from an earlier opening would otherwise go on moving the label along
    // with the new one.
    label->stopAllActions();
    label->setPosition(shownX + kLabelHiddenShift, kLabelY);
    label->runAction(ember::Sequence::create(ember::DelayTime::create(0.8f),
                                             ember::MoveTo::create(0.2f, ember::Vec2(shownX, kLabelY))));
}

PageButtons addPageButtons(ember::Layer* panel, int z, BoardArt& art, const std::string& namePrefix,
                           const std::function<void(ember::Ref*)>& onLeft,
                           const std::function<void(ember::Ref*)>& onRight)
{
    const ember::Size size = ember::Director::getInstance()->getVisibleSize();
    PageButtons buttons{arrowButton(art, onLeft), arrowButton(art, onRight)};
    buttons.left->setPosition(-360.0f, size.height / 2);
    // Both buttons use the same frames; the negative scale turns this one to face the other way.
    buttons.left->setScaleX(-1.0f);
    buttons.left->setName(namePrefix + "left");
    buttons.right->setPosition(360.0f, size.height / 2);
    buttons.right->setName(namePrefix + "right");
    ember::Menu* menu = ember::Menu::create(buttons.left, buttons.right);
    menu->setPosition(size.width / 2, 0.0f);
    panel->addChild(menu, z);
    return buttons;
}
