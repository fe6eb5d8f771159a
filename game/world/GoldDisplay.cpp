/*
 * Builds the bar and label once, then lets update move the count on each frame through
 * stepShownGold and rewrite the text through showValue. The gold is read afresh from UserData
 * every time, so the only state kept here is _shown and the label that prints it.
 */
#include "game/world/GoldDisplay.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "game/battle/BoardArt.h"
#include "game/save/UserData.h"

namespace {

constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
// Steps of the count, largest first.
constexpr double kGoldSteps[] = {10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 14};
constexpr int kZOrder = 17;

} // namespace

// From 0 toward 250 successive calls give 100, 200, 214, 228, 242 and 250. The comparison is
// strict, so a step cannot overshoot, and the last return hands back gold itself, which lets
// update stop on an exact comparison.
double stepShownGold(double shown, double gold)
{
    const double difference = gold - shown;
    for (const double step : kGoldSteps) {
        if (std::fabs(difference) > step) return shown + (difference > 0 ? step : -step);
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
    if (!Layer::init()) return false;
    // Placed by its centre, so that its box is the screen's.
    setIgnoreAnchorPointForPosition(false);
    const ember::Size size = ember::Director::getInstance()->getVisibleSize();
    setContentSize(size);

    ember::Sprite* bar = art.frameSprite("warfundsBar.png");
    bar->setAnchorPoint(ember::Vec2(1, 1));
    bar->setPosition(size.width - 10, size.height);
    addChild(bar);

    TextStyle style;
    style.fontSize = 16;
    style.shadow = true;
    // Starting from the current gold keeps the display from counting up from zero when it opens.
    _shown = UserData::getInstance()->getGold();
    _label = art.label("", kNumberFont, style);
    _label->setAnchorPoint(ember::Vec2(1, 0));
    _label->setPosition(size.width - 40, size.height - 30);
    addChild(_label, kZOrder);
    // Needs _label, so it comes after the label is made.
    showValue(_shown);
    scheduleUpdate();
    return true;
}

void GoldDisplay::update(float)
{
    const double next = stepShownGold(_shown, UserData::getInstance()->getGold());
    if (next != _shown) showValue(next);
}

void GoldDisplay::showValue(double value)
{
    _shown = value;
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", value);
    setLabelText(_label, text);
}
