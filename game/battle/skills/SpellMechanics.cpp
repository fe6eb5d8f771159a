// The spell effects' shared pieces (see the header).
#include "game/battle/skills/SpellMechanics.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

// An effect of 2 s lasts 1 s when battleSpeed is 0.5.
float timesSpeed(const BattleBoard& board, float seconds)
{
    return seconds * board.gameData->battleSpeed;
}

// Once the caster has fallen this is false for every unit, so effects that ask it late strike
// nobody.
bool isLiveEnemy(const Unit* caster, const Unit* unit)
{
    return isStandingFighter(caster) && isStandingFighter(unit) && unit->side != caster->side;
}

// A standing caster passes as its own ally.
bool isLiveAlly(const Unit* caster, const Unit* unit)
{
    return isStandingFighter(caster) && isStandingFighter(unit) && unit->side == caster->side;
}

// Takes every unit, fallen ones and board objects included, so the walker has to do its own
// filtering.
std::vector<Retained<Unit>> holdBoardUnits(const BattleBoard& board)
{
    std::vector<Retained<Unit>> held;
    held.reserve(board.units.size());
    for (Unit* unit : board.units) held.emplace_back(unit);
    return held;
}

// The caster must not be null. Entries are not checked for still standing.
std::vector<Retained<Unit>> holdSkillTargets(const Unit* caster)
{
    std::vector<Retained<Unit>> held;
    held.reserve(caster->skillTargets.size());
    for (ember::Node* entry : caster->skillTargets) held.emplace_back(asUnit(entry));
    return held;
}

// Units are tested once, at the sweep. One that falls while the result is being walked stays in
// it, so a delayed hit needs to ask isLiveEnemy again.
std::vector<Retained<Unit>> sweepEnemies(const BattleBoard& board, const Unit* caster)
{
    std::vector<Retained<Unit>> held;
    for (Unit* unit : board.units) {
        if (isLiveEnemy(caster, unit)) held.emplace_back(unit);
    }
    return held;
}

ember::FiniteTimeAction* spriteRemoval(BattleBoard& board)
{
    // The action keeps a reference to the board, so the board has to outlive it.
    return ember::CallFuncN::create([&board](ember::Node* node) { board.removeEffectNode(node); });
}

ember::Sprite* addEffectSprite(BattleBoard& board, const std::string& image, const ember::Vec2& at,
                               int zOrder, bool additive)
{
    ember::Sprite* sprite = board.art.packedSprite(image);
    if (additive) sprite->setBlendFunc(ember::BlendFunc::ADDITIVE);
    sprite->setPosition(at);
    board.addChild(sprite, zOrder);
    board.effectSprites.pushBack(sprite);
    return sprite;
}

ember::Sprite* addScorchMark(BattleBoard& board, const ember::Vec2& at, float scale, std::uint8_t opacity)
{
    ember::Sprite* scorch = addEffectSprite(board, "effect/fireGround.png", at, 1, true);
    scorch->setScale(scale);
    scorch->setOpacity(opacity);
    return scorch;
}

void fadeScorch(BattleBoard& board, ember::Sprite* scorch)
{
    // Runs 0.25 + 3 + 1.25 = 4.5 s in real time, whatever the battle speed. FadeIn brings the mark
    // to full opacity, so the opacity given to addScorchMark does not last through it.
    scorch->runAction(ember::Sequence::create(ember::FadeIn::create(0.25f), ember::DelayTime::create(3.0f),
                                              ember::FadeOut::create(1.25f), spriteRemoval(board)));
}

float drawScorchScale(BattleRandom& random)
{
    return 0.8f + 0.1f * static_cast<float>(random.uniformInt(0, 4));
}

void showEffectAt(BattleBoard& board, std::int32_t effectId, const Unit* unit, float xFactor, float yFactor)
{
    board.showBoardEffect(effectId, unit->getPosition(), unit->getLocalZOrder() + 1, 1.0f, xFactor, yFactor,
                          1);
}

void playSmallBomb(BattleBoard& board)
{
    board.playSound(smallBombSound(board.random.uniformInt(0, 2)));
}

std::vector<ember::Vec2> linePoints(const BattleBoard& board, const ember::Vec2& from, const ember::Vec2& to)
{
    std::vector<ember::Vec2> points;
    // The step is a share of the whole way. With 360 between the ends and 90 to a step it is 0.25:
    // point 4 falls on `to`, and from point 5 on t exceeds 1 and the line runs past it. `from`
    // itself is not a point, as i starts at 1.
    const float step = kTileReach / boardDistance(from, to);
    for (int i = 1; i <= kMostLinePoints; ++i) {
        const float t = step * static_cast<float>(i);
        const ember::Vec2 point = from * (1.0f - t) + to * t;
        // Ends the line at the first gap, even if usable tiles follow further on.
        if (!board.getTileAtPoint(point)) break;
        points.push_back(point);
    }
    return points;
}

void cureUnit(BattleBoard& board, Unit* unit)
{
    if (!isFighter(unit)) return;
    // Removals made during the walk are only marked and queued.
    ++unit->battle.buffWalkDepth;
    // Walks by index, which relies on the list keeping its places while the depth is raised.
    for (std::size_t i = 0; i < unit->buffs.size(); ++i) {
        const BuffObj* buff = asBuff(unit->buffs.at(i));
        // A buff already marked as ended can still be in the list and must not be removed twice.
        if (!buff->ended && isCleansableBuff(buff->type)) board.removeBuff(unit, buff->type);
    }
    // Undoes the increment above. It is a count, so walks can nest; a return added inside the loop
    // would leave it raised.
    --unit->battle.buffWalkDepth;
}
