// The rows of the battle's best units with their level-up effect, and the
// small operations that end the screen's effects.
#include <cmath>
#include <cstdio>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/ParticleSystem.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/result/ResultScene.h"

namespace {

constexpr const char* kPlaceMarks[kRankedUnitsLevelled] = {"result1st.png", "result2nd.png", "result3rd.png"};
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";

// Transparent, then fading in for 1 s after `delay`.
void fadeInAfter(ember::Node* node, float delay)
{
    node->setOpacity(0);
    node->runAction(ember::Sequence::create(ember::DelayTime::create(delay), ember::FadeIn::create(1.0f)));
}

TextStyle rowStyle(float fontSize)
{
    TextStyle style;
    style.fontSize = fontSize;
    style.shadow = true;
    return style;
}

} // namespace

// Call this in rank order, starting at row 0 and staying below kRankedUnitsLevelled: the row picks
// the place mark, and showLevelEffect later finds the level label by the same index.
void ResultScene::addUnitRow(Unit* unit, int row)
{
    // Rows lie 140 apart, going down. In a layout of 1280 by 720, row 0 stands at (984, 490) and
    // row 2 at (984, 210).
    const ember::Vec2 place(std::trunc(visibleSize.width / 2 + 344),
                            std::trunc(visibleSize.height - 230) - 140.0f * static_cast<float>(row));
    // Each row starts half a second after the one above, so row 2 begins to appear at 1 second and
    // is complete at 2.
    const float delay = 0.5f * static_cast<float>(row);
    const float offset = gameData->labelOffsetY;

    unit->setPosition(place);
    addChild(unit, 5);
    // The shadow is a child of the screen, not of the unit, so it needs the same place and its own
    // fade. Its z order of 4 puts it under the unit at 5 and the bar at 6.
    if (unit->selectShadow) {
        unit->selectShadow->setPosition(place);
        addChild(unit->selectShadow, 4);
        fadeInAfter(unit->selectShadow, delay);
    }
    unit->playStandAnimation();
    if (unit->sprite) fadeInAfter(unit->sprite, delay);

    ember::Sprite* bar = art.frameSprite("resultLvBar.png");
    bar->setPosition(place + ember::Vec2(0, -20));
    fadeInAfter(bar, delay);
    addChild(bar, 6);

    ember::Sprite* mark = art.frameSprite(kPlaceMarks[row]);
    mark->setAnchorPoint(ember::Vec2::ZERO);
    // From here on positions are relative to the bar, because the mark and the labels become its
    // children.
    mark->setPosition(4, 44);

    char number[32];
    std::snprintf(number, sizeof number, "%d", unit->getLevel());
    ember::Node* level = art.label(number, kNumberFont, rowStyle(20));
    level->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    level->setPosition(42, 26);
    unitLevelLabels.pushBack(level);

    ember::Node* name = art.label(unit->name, gameData->fontPath, rowStyle(20));
    name->setAnchorPoint(ember::Vec2(0.0f, 0.5f));
    name->setPosition(100, offset + 22);

    std::snprintf(number, sizeof number, "Point: %d", unit->battle.contribution);
    ember::Node* points = art.label(number, gameData->fontPath, rowStyle(14));
    // Right-aligned, so a longer point count grows to the left and its end stays put.
    points->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    points->setPosition(240, offset + 44);

    for (ember::Node* node : {static_cast<ember::Node*>(mark), level, name}) {
        fadeInAfter(node, delay);
        bar->addChild(node, 1);
    }
    fadeInAfter(points, delay);
    bar->addChild(points, 5);
}

void ResultScene::showLevelEffect(const ember::Vec2& position, Unit* unit, float delay)
{
    // The banner's words come in the player's language.
    art.loadSheet(gameData->captionSheet());
    ember::Sprite* banner = art.frameSprite("levelUpSpr.png");
    banner->setOpacity(0);
    banner->setScale(0.1f);
    banner->setPosition(position);
    addChild(banner, 100);

    // The row's level label, found by the unit's place.
    ember::Node* levelLabel = nullptr;
    // The walk stops at the shorter list, as a ranked unit may not have a row yet. A unit that is
    // not found leaves the label null, and the effect then plays without changing a number.
    const ember::Vector<Unit*>& ranked = rewards->rankedUnits();
    for (std::size_t row = 0; row < ranked.size() && row < unitLevelLabels.size(); ++row) {
        if (ranked.at(row) == unit) levelLabel = unitLevelLabels.at(row);
    }
    // Runs only after the delay, so everything is captured by value. The level is read at that
    // moment too, not when the effect is set up.
    auto burst = ember::CallFunc::create([this, position, unit, levelLabel] {
        ember::Node* sparks = art.particle("particle/levelUp.plist");
        // The sparks appear 100 above the start, where the banner's rise ends.
        sparks->setPosition(position + ember::Vec2(0, 100));
        addChild(sparks, 3);
        // Emission lasts 0.2 seconds, then finishParticle allows another 0.5, so the sparks are
        // gone after about 0.7 seconds.
        sparks->runAction(ember::Sequence::create(
            ember::DelayTime::create(0.2f), ember::CallFuncN::create([this](ember::Node* node) { finishParticle(node); })));
        if (levelLabel) setLabelText(levelLabel, std::to_string(unit->getLevel()));
        playEffect("sound/se_specialUse.wav");
    });
    // After the delay the banner lives about 0.45 seconds: 0.05 to appear, 0.3 to rise while it
    // reaches full size in the first 0.1, and 0.1 to fade. With a delay of 1 it is removed at
    // about 1.45.
    banner->runAction(ember::Sequence::create(
        ember::DelayTime::create(delay), burst, ember::FadeIn::create(0.05f),
        ember::Spawn::create(ember::MoveBy::create(0.3f, ember::Vec2(0, 100)), ember::ScaleTo::create(0.1f, 1.0f)),
        ember::FadeOut::create(0.1f), ember::CallFuncN::create([this](ember::Node* node) { removeNode(node); })));
}

void ResultScene::removeNode(ember::Node* node)
{
    // Meant for nodes added directly to the screen; the true also ends the node's running actions.
    if (node) removeChild(node, true);
}

void ResultScene::finishParticle(ember::Node* particle)
{
    if (!particle) return;
    // Stopping ends only the emission, and the wait below lets particles already in the air die
    // out. A node that is not a particle system just waits and is removed.
    if (auto* system = dynamic_cast<ember::ParticleSystem*>(particle)) system->stopSystem();
    particle->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.5f), ember::CallFuncN::create([this](ember::Node* node) { removeNode(node); })));
}
