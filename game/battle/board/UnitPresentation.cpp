// How units show on the board: depth order, hit points, the bubbles over
// them, the sheets of the units they summon, and the idle pose every action
// returns to.
#include <cmath>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"
#include "game/ui/BattleText.h"

namespace {

constexpr float kHpBarWidth = 40.0f;

// One skill with one sheet; a skill that needs several has an entry for each, as 2136 has one and
// 2186 three.
struct SummonSheet
{
    std::int32_t action;
    const char* sheet;
};

// The sheet of the unit each summoning skill brings onto the board.
constexpr SummonSheet kSummonSheets[] = {
    {2136, "skeleton-hd"},          {2137, "zombie-hd"},         {2138, "bat-hd"},
    {2152, "turret-hd"},            {2153, "battleMachine_blue-hd"}, {2154, "castleMachine_blue-hd"},
    {2158, "summon_dragon-hd"},     {2181, "spider"},            {2182, "turtle"},
    {2183, "scolpion-hd"},          {2184, "redDragon-hd"},      {2185, "earthDragon-hd"},
    {2186, "skeleton-hd"},          {2186, "armorSkeleton-hd"},  {2186, "bowSkeleton-hd"},
};

// An animation without frames counts as none, so callers leave the sprite alone instead of running
// it.
bool playable(const ember::Animation* animation)
{
    return animation && !animation->getFrames().empty();
}

// A bubble over the unit: a frame of the battle sheet at scale 0.1, hidden,
// with a hidden label inside.
ember::Sprite* makeBubble(BoardArt& art, const char* frame, const std::string& font, const TextStyle& style,
                          float labelOffsetY, ember::Node*& label)
{
    // The label becomes the bubble's child, so it shrinks and moves with it, and is also handed
    // back through `label` for the caller to write in. Both start at opacity 0, each set on its
    // own.
    ember::Sprite* bubble = art.frameSprite(frame);
    bubble->setScale(0.1f);
    bubble->setOpacity(0);
    label = art.label("Skill Name", font, style);
    const ember::Size size = bubble->getContentSize();
    label->setPosition(size.width * 0.5f, size.height * 0.5f + 2.0f + labelOffsetY);
    label->setOpacity(0);
    bubble->addChild(label, 2);
    return bubble;
}

} // namespace

void BattleBoard::updateUnitDepth(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass || unit->classId == kTurretClassId) return;
    const float lift = isBossClass(unit->classId) ? 40.0f : 0.0f;
    const float sink = unit->battle.motionState == kMotionDying ? -100.0f : 0.0f;
    const ember::Vec2 position = unit->getPosition();
    // The lower a unit stands, the further in front it is drawn. At y 500 a plain unit gets 2500,
    // a boss 2540 and a dying plain unit 2400, behind the living around it.
    unit->setLocalZOrder(static_cast<int>(sink + lift + 3000.0f - position.y));
    if (unit->selectShadow) unit->selectShadow->setPosition(position.x, position.y - lift);
}

void BattleBoard::updateHpDisplay(Unit* unit)
{
    if (unit->side != kSidePlayer) return;
    std::int32_t& shown = unit->battle.displayedHp;
    const std::int32_t gap = std::abs(shown - unit->hp);
    if (gap > 0) {
        // The shown number closes in on the real one by one step a call, and each step is smaller
        // than the gap that selects it, so it never overshoots. From 1000 down to 200 it goes to
        // 262, then 224, then down by ones.
        const std::int32_t step = gap >= 1539 ? 1538 : gap >= 739 ? 738 : gap >= 39 ? 38 : 1;
        shown += shown < unit->hp ? step : -step;
        host().updateUnitInfo(unit);
    }
    // Outside the gap test, because cooldowns move on while the hit points stand still.
    if (unit->classId < 50 && !unit->battle.summoned && !unit->battle.timed) host().updateSkillCooldownBars(unit);
}

void BattleBoard::updateHpBar(Unit* unit)
{
    if (!unit || !unit->isValid() || !unit->hpBar) return;
    // A unit without maximum hit points shows an empty bar instead of dividing by zero.
    const float share = unit->maxHp > 0 ? static_cast<float>(unit->hp) / static_cast<float>(unit->maxHp) : 0.0f;
    // The bar's left part, wherever on its page the bar's picture lies.
    const ember::Vec2 origin = unit->hpBar->getTextureRect().origin;
    // The width is cut to whole points: 77 of 200 gives 15.4 and so 15. One hit point of 100 gives
    // 0.4, an empty bar for a unit still alive.
    unit->hpBar->setTextureRect(ember::Rect(origin.x, origin.y, std::trunc(share * kHpBarWidth), 4.0f));
}

void BattleBoard::preloadSummonSheets(Unit* unit)
{
    for (std::int32_t action : unit->macroActions) {
        for (const SummonSheet& summon : kSummonSheets) {
            // The search goes on after a match, since one skill may have several sheets in the
            // table.
            if (summon.action == action) art.loadSheet(std::string("unit/") + summon.sheet + ".plist");
        }
    }
}

void BattleBoard::createUnitBubbles(Unit* unit)
{
    art.loadSheet("ui/battleUI.plist");
    TextStyle style;
    style.outline = 2;
    style.shadow = true;
    style.horizontalAlignment = 1;
    style.verticalAlignment = 1;

    const float offsetY = gameData->labelOffsetY;
    // Counts down with y as updateUnitDepth does, but from 8000, which puts a bubble in front of
    // its unit. It is taken once, from where the unit stands now.
    const int z = static_cast<int>(8000.0f - unit->getPosition().y);
    UnitBattleState& battle = unit->battle;

    style.fontSize = 14.0f;
    style.box = ember::Size(165.0f, 60.0f);
    ember::Sprite* speech = makeBubble(art, "speechBubble.png", gameData->fontPath, style, offsetY,
                                       battle.skillNameLabel);
    addChild(speech, z);
    battle.speechBubble = speech;

    // The same style object goes on to the second bubble, so whatever is not set again here, such
    // as the outline and shadow, carries over from the first.
    style.fontSize = 24.0f;
    style.box = ember::Size(120.0f, 100.0f);
    style.horizontalAlignment = 2;
    ember::Sprite* coin = makeBubble(art, "stealCoin.png", gameData->fontPath, style, offsetY, battle.coinLabel);
    setLabelText(battle.coinLabel, "");
    addChild(coin, z);
    battle.coinBubble = coin;

    const ember::Color3B blue(0, 168, 255);
    const ember::Color3B orange(255, 140, 64);
    const bool player = unit->side == kSidePlayer;
    speech->setColor(player ? blue : orange);
    coin->setColor(player ? orange : blue);
}

bool BattleBoard::compareUnitDistance(const Unit* a, const Unit* b)
{
    // Reads distances that the caller must have written into both units beforehand; nothing is
    // measured here.
    return a->battle.scratchDistance < b->battle.scratchDistance;
}

void BattleBoard::toIdleAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (!unit->alive) {
        toDieProcess(unit);
        return;
    }
    if (unit->classId == kTurretClassId) {
        playTurretIdle(unit);
        return;
    }
    // During the fight an inactive unit keeps its state and pose; in the board's other states it
    // goes idle like the rest.
    if (!unit->battle.active && state == kBoardFighting) return;
    // Set before the depth is updated, because updateUnitDepth reads it: a unit still marked as
    // dying would be sunk by 100.
    unit->battle.motionState = kMotionIdle;
    updateUnitDepth(unit);
    // The unit decides again whether or not its pose can be shown: the
    // rules never wait on pictures.
    unit->battle.actionPhase = kPhaseDecide;
    ember::Sprite* sprite = unit->sprite;
    if (!sprite) return;
    sprite->stopAllActions();
    ember::Animation* idle = facingAnimation(unit, kActionIdle);
    if (!idle) return;
    sprite->runAction(ember::RepeatForever::create(ember::Animate::create(idle)));
    // Undoes a shrinking left by an earlier action; a sprite enlarged beyond 1 keeps its size.
    if (sprite->getScaleX() < 1.0f) sprite->setScale(1.0f);
}

ember::Animation* BattleBoard::facingAnimation(Unit* unit, int action)
{
    // A mounted unit moves as its machine form.
    const Unit* source = unit->battle.mounted && unit->battle.mount ? unit->battle.mount : unit;
    ember::Animation* animation = source->actionAnimations[action][unitSheetRow(unit->facing)];
    if (!playable(animation)) return nullptr;
    // Set at each request, so a change of battle speed reaches the unit with its next action. The
    // flip below follows the unit's own facing, even when the frames come from its mount.
    animation->setDelayPerUnit(gameData->battleSpeed * kUnitFrameDelay);
    if (unit->sprite) unit->sprite->setFlippedX(isUnitFacingMirrored(unit->facing));
    return animation;
}

void BattleBoard::playTurretIdle(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    unit->battle.motionState = kMotionIdle;
    unit->battle.charge = 0.0f;
    ember::Sprite* sprite = unit->sprite;
    if (!sprite) return;
    sprite->stopAllActions();
    const int direction = turretSheetDirection(unit->facing);
    // A negative direction means there is no sheet for this facing. The null then fails the
    // playable test, and the sprite is left with its actions stopped.
    ember::Animation* idle = direction >= 0 ? unit->turretIdleAnimations[direction] : nullptr;
    if (!playable(idle)) return;
    idle->setDelayPerUnit(gameData->battleSpeed * kUnitFrameDelay);
    sprite->setFlippedX(isTurretFacingMirrored(unit->facing));
    sprite->runAction(ember::RepeatForever::create(ember::Animate::create(idle)));
}

void BattleBoard::stopAllUnits()
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        if (!unit->isValid()) continue;
        // Done before the alive test, so that dead units drop their targets too.
        unit->skillTargets.clear();
        if (!unit->alive) continue;
        toIdleAction(unit);
        // Ends only what runs on the unit node itself, such as a move. The idle animation started
        // just above runs on the unit's sprite and goes on.
        unit->stopAllActions();
    }
}
