/*
 * Shows the player's gold and lets the number run to a new value over several frames. Creation
 * takes the current gold at once; after that `update` polls the save data, so nobody has to report
 * a change. `_shown` is the amount on screen, and each step starts from it.
 */
#include "game/ui/GoldDisplay.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/save/UserData.h"
#include "game/ui/BattleText.h"
#include "game/ui/BoardArt.h"

namespace {

constexpr double kGoldSteps[] = {10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 14};
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";

} // namespace

double stepShownGold(double shown, double gold)
{
    const double difference = std::fabs(gold - shown);
    for (const double step : kGoldSteps) {
        // The strict comparison keeps a step from overshooting. From 0 to 2,500 the display shows
        // 1,000, 2,000, then hundreds up to 2,400; the last 100 is not above 100, so it goes by 14
        // to 2,498 and then to 2,500.
        if (difference > step) return gold > shown ? shown + step : shown - step;
    }
    return gold;
}

GoldDisplay* GoldDisplay::create(BoardArt& art)
{
    auto* display = new (std::nothrow) GoldDisplay();
    if (display && display->initWithArt(art)) {
        display->autorelease();
        return display;
    }
    delete display;
    return nullptr;
}

bool GoldDisplay::initWithArt(BoardArt& art)
{
    if (!Node::init()) return false;
    const ember::Size size = ember::Director::getInstance()->getVisibleSize();
    ember::Sprite* bar = art.frameSprite("warfundsBar.png");
    bar->setAnchorPoint(ember::Vec2(1.0f, 1.0f));
    bar->setPosition(size.width - 10.0f, size.height);
    addChild(bar, 17);
    _bar = bar;

    TextStyle style;
    style.fontSize = 16;
    style.shadow = true;
    _label = art.label("0", kNumberFont, style);
    _label->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    _label->setPosition(size.width - 40.0f, size.height - 30.0f);
    addChild(_label, 17);

    _shown = UserData::getInstance()->getGold();
    showAmount();
    scheduleUpdate();
    return true;
}

void GoldDisplay::update(float)
{
    const double next = stepShownGold(_shown, UserData::getInstance()->getGold());
    // Equality is exact at the end because the last step returns the gold itself; the text is then
    // left alone.
    if (next == _shown) return;
    _shown = next;
    showAmount();
}

void GoldDisplay::showAmount()
{
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", _shown);
    setLabelText(_label, text);
}
