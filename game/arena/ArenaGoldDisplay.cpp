/*
 * Shows the player's gold at the top right and lets the number run towards the real amount instead
 * of jumping. After initWithArt has built the bar and the label, each update takes one step and
 * rewrites the text only if the number changed. The gold is read from UserData every time, so code
 * that changes it need not tell the display.
 */
#include "game/arena/ArenaGoldDisplay.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/arena/ArenaNodes.h"
#include "game/battle/BattleText.h"
#include "game/battle/BoardArt.h"
#include "game/save/UserData.h"

// Takes the largest step smaller than the difference, so it never overshoots. From 0 to 1250 it
// gives 1000, 1100, 1200, 1214, 1228, 1242 and then 1250.
double stepShownGold(double shown, double gold)
{
    static constexpr double kSteps[] = {10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 14};
    const double difference = std::fabs(gold - shown);
    for (const double step : kSteps) {
        if (difference > step) return shown + (gold > shown ? step : -step);
    }
    return gold;
}

ArenaGoldDisplay* ArenaGoldDisplay::create(BoardArt& art)
{
    auto* display = new (std::nothrow) ArenaGoldDisplay();
    if (display && display->initWithArt(art)) {
        display->autorelease();
        return display;
    }
    delete display;
    return nullptr;
}

bool ArenaGoldDisplay::initWithArt(BoardArt& art)
{
    if (!Node::init()) return false;
    const ember::Size visible = ember::Director::getInstance()->getVisibleSize();
    art.loadSheet("ui/buttonList.plist");
    ember::Sprite* bar = art.frameSprite("warfundsBar.png");
    bar->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    bar->setPosition(visible.width - 10.0f, visible.height);
    addChild(bar, 16);
    // Starting from the current gold keeps the number from counting up from 0 when the display
    // appears.
    _shown = UserData::getInstance()->getGold();
    _label = arenaNumberLabel(art, "", arenaShadowStyle(16.0f));
    _label->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    _label->setPosition(visible.width - 40.0f, visible.height - 30.0f);
    addChild(_label, 17);
    showAmount();
    scheduleUpdate();
    return true;
}

void ArenaGoldDisplay::update(float)
{
    const double next = stepShownGold(_shown, UserData::getInstance()->getGold());
    // An exact comparison is enough, because the last step returns the gold itself.
    if (next == _shown) return;
    _shown = next;
    showAmount();
}

void ArenaGoldDisplay::showAmount()
{
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", _shown);
    setLabelText(_label, text);
}
