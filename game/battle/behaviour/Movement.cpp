// How units walk over the board: one step of at most 180 px at a time, each
// to a fresh free waypoint, so a moving target is followed and a unit too
// close to its target backs off.
#include <algorithm>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/model/GameData.h"
#include "game/model/MacroCodes.h"
#include "game/model/SkillTable.h"

namespace {

constexpr float kWalkStep = 180.0f;
// A waypoint this near is the last one.
constexpr float kLastStep = 5.0f;
// The walk to the next map piece: 0.325 s per 180 px whatever the speed,
// and four times faster than that in the end.
constexpr float kPieceWalkSecondsPer180 = 0.325f;
constexpr float kPieceWalkQuickening = 0.25f;

// The actions that walk to the target itself rather than to the approach
// point.
bool followsTarget(std::int32_t action)
{
    return action == kBasicAttack || action == kApproach ||
           (action >= kFirstSkillId && action <= kLastSkillId);
}

} // namespace

bool BattleBoard::isWalkingToNextPiece(const Unit* unit) const
{
    return state == kBoardWalking && unit->battle.walkingToNextPiece;
}

void BattleBoard::toMoveAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    UnitBattleState& battle = unit->battle;
    if (!battle.active && state == kBoardFighting) return;
    unit->stopAllActions();
    const ember::Vec2 point = getNextMovePoint(unit);
    float duration = getMoveDuration(unit, point);
    if (battle.walkingToNextPiece) duration *= kPieceWalkQuickening;
    unit->setDirectionToward(point);

    const float frameDelay = gameData->battleSpeed * kUnitFrameDelay;
    if (unit->facing != battle.walkFacing || battle.motionState != kMotionWalk || battle.walkFrameDelay != frameDelay) {
        if (unit->sprite) unit->sprite->stopAllActions();
        // Without its pictures the unit still walks: the move is the rule,
        // the animation only shows it.
        if (ember::Animation* walk = facingAnimation(unit, kActionMove)) {
            unit->sprite->runAction(ember::RepeatForever::create(ember::Animate::create(walk)));
        } else {
            reportMissingAnimation(unit, "walk");
        }
    }
    battle.walkFrameDelay = frameDelay;
    battle.walkFacing = unit->facing;
    battle.motionState = kMotionWalk;

    const float distance = boardDistance(unit->getPosition(), point);
    if (distance <= kLastStep || !unit->alive) {
        if (isWalkingToNextPiece(unit)) {
            battle.walkingToNextPiece = false;
            unit->faceToward(unit->getPosition() + ember::Vec2(100.0f, 100.0f));
        }
        unit->runAction(ember::Sequence::create(ember::MoveTo::create(duration, point),
                                                ember::CallFunc::create([this, unit] { toIdleAction(unit); })));
    } else {
        unit->runAction(ember::Sequence::create(ember::MoveTo::create(duration, point),
                                                ember::CallFunc::create([this, unit] { toMoveAction(unit); })));
    }
    battle.actionPhase = kPhaseDecide;
}

ember::Vec2 BattleBoard::getNextMovePoint(Unit* unit)
{
    const ember::Vec2 from = unit->getPosition();
    const UnitBattleState& battle = unit->battle;
    const std::int32_t action = unit->macroActions[std::clamp(battle.macroSlot, 0, kMacroSlotCount - 1)];
    const bool toTarget = battle.target && !battle.walkingToNextPiece && followsTarget(action);
    const ember::Vec2 goal = toTarget ? battle.target->getPosition() : battle.approachPoint;
    const float distance = boardDistance(from, goal);

    if (isWalkingToNextPiece(unit)) return from + (goal - from) * std::min(kWalkStep / distance, 1.0f);

    const ember::Vec2 step = [&] {
        if (action == kApproach) return from + (goal - from) * std::min(kWalkStep / distance, 1.0f);
        // Inside its reach a unit steps away from the goal.
        const float reach = unit->currentAction >= kFirstSkillAction ? kTileReach
                                                                      : static_cast<float>(unit->range) * kTileReach;
        float fraction = std::min(kWalkStep / std::max(distance, reach), 1.0f);
        if (distance < reach) fraction = -fraction;
        return from + (goal - from) * fraction;
    }();
    const MapTile* tile = getTileAtPoint(step);
    if (!tile) tile = getTileAtPoint(from);
    return findFreePoint(from, step, tile, action == kApproach ? 3 : 2);
}

float BattleBoard::getMoveDuration(Unit* unit, const ember::Vec2& point)
{
    const float distance = boardDistance(unit->getPosition(), point);
    float secondsPer180 = kPieceWalkSecondsPer180;
    if (!isWalkingToNextPiece(unit)) {
        const std::int32_t speed = unit->currentSpeed;
        const float quickness = speed < 17 ? static_cast<float>(speed - 5) * 0.0175f : 0.1925f;
        secondsPer180 = (0.425f - quickness - 0.01f) * gameData->battleSpeed;
    }
    return secondsPer180 * distance / kWalkStep;
}
