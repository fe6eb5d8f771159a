// How units walk over the board.
#include <algorithm>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"

namespace {

// The walk to the next map piece: 0.325 s per 180 px, four times faster
// than that, whatever the battle speed.
constexpr float kPieceWalkSecondsPer180 = 0.325f * 0.25f;
constexpr float kWalkStep = 180.0f;

} // namespace

// Stand-in for the walk between waves only: straight steps of at most
// 180 px to the approach point, the last one clearing the walking flag and
// turning the unit up the board. Other walks stand still.
void BattleBoard::toMoveAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (!unit->battle.walkingToNextPiece) return;
    unit->stopAllActions();
    const ember::Vec2 from = unit->getPosition();
    const ember::Vec2 goal = unit->battle.approachPoint;
    const float toGoal = boardDistance(from, goal);
    const ember::Vec2 point = from + (goal - from) * std::min(kWalkStep / toGoal, 1.0f);
    const float distance = boardDistance(from, point);
    const float duration = kPieceWalkSecondsPer180 * distance / kWalkStep;
    unit->setDirectionToward(point);
    unit->battle.motionState = kMotionWalk;
    if (distance <= 5.0f) {
        unit->battle.walkingToNextPiece = false;
        unit->faceToward(from + ember::Vec2(100.0f, 100.0f));
        unit->runAction(ember::Sequence::create(ember::MoveTo::create(duration, point),
                                                ember::CallFunc::create([this, unit] { toIdleAction(unit); })));
    } else {
        unit->runAction(ember::Sequence::create(ember::MoveTo::create(duration, point),
                                                ember::CallFunc::create([this, unit] { toMoveAction(unit); })));
    }
    unit->battle.actionPhase = kPhaseDecide;
}
