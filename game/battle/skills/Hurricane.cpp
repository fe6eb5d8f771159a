// The hurricane: a whirl that leaves the caster, crosses its target and runs
// on in steps of 90 to the board's edge, tossing and hitting the enemies it
// passes. An enemy is hit at every waypoint that comes within 90 of it, so
// one standing on the path takes a hit from each of the waypoints around
// it; the hurricane's hit list names every enemy it has hit, once.
#include <new>
#include <vector>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/base/Log.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/skills/SpellMechanics.h"
#include "game/model/GameData.h"

namespace {

constexpr float kHurricaneReach = 90.0f;
constexpr float kStepSeconds = 0.2f;
constexpr int kFadePerStep = 40;

} // namespace

void BattleBoard::drawHurricane(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    Unit* target = caster->battle.target;
    if (target == caster) target = findNearestUnit(caster, false);
    // A fallen target still shows the way.
    if (!isFighter(target)) return;

    auto* hurricane = new (std::nothrow) HurricaneObject();
    if (!hurricane
        || !hurricane->init(caster, static_cast<std::int32_t>(caster->magic * 1.5), caster->side, art)) {
        ember::log("battle: the hurricane of unit %d could not be made", caster->unitId);
        if (hurricane) hurricane->release();
        return;
    }
    // Waypoints 90 apart from the caster through its target to the board's
    // edge, 29 at most.
    const std::vector<ember::Vec2> waypoints
        = linePoints(*this, caster->getPosition(), target->getPosition());
    hurricane->path.assign(waypoints.begin(), waypoints.end());
    if (hurricane->path.empty()) {
        hurricane->release();
        return;
    }
    const ember::Vec2 start = caster->getPosition();
    // Its fading shows on the whirl.
    hurricane->setCascadeOpacityEnabled(true);
    hurricane->setPosition(start);
    addChild(hurricane, static_cast<int>(3000.0f - start.y));
    hurricane->release();
    hurricane->runAction(ember::Sequence::create(
        ember::MoveTo::create(timesSpeed(*this, kStepSeconds), hurricane->path.front()),
        ember::CallFuncN::create([this, code](ember::Node* node) {
            movingHurricaneObj(static_cast<HurricaneObject*>(node), code);
        })));
}

void BattleBoard::movingHurricaneObj(HurricaneObject* hurricane, std::int32_t code)
{
    if (!hurricane) return;
    if (state != kBoardFighting) {
        hurricane->stopAllActions();
        hurricane->removeFromParent();
        return;
    }
    const float divisor = gameData->battleSpeed;
    const ember::Vec2 at = hurricane->getPosition();
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit* unit = units.at(i);
        if (!isStandingFighter(unit) || unit->side == hurricane->side) continue;
        if (plainDistance(at, unit->getPosition()) > kHurricaneReach) continue;
        if (!hurricane->hitList.contains(unit)) hurricane->hitList.pushBack(unit);
        unit->runAction(ember::JumpBy::create(0.1f * divisor, ember::Vec2::ZERO, 120.0f, 1));
        hitUnit(hurricane->caster.get(), unit, random.amountRoll(hurricane->power), code);
    }
    hurricane->path.pop_front();
    if (hurricane->path.empty()) {
        hurricane->stopAllActions();
        hurricane->removeFromParent();
        return;
    }
    const int opacity = hurricane->getOpacity();
    const auto faded = static_cast<std::uint8_t>(opacity > kFadePerStep ? opacity - kFadePerStep : 0);
    hurricane->runAction(ember::Sequence::create(
        ember::Spawn::create(ember::MoveTo::create(kStepSeconds * divisor, hurricane->path.front()),
                             ember::FadeTo::create(kStepSeconds * divisor, faded)),
        ember::CallFuncN::create([this, code](ember::Node* node) {
            movingHurricaneObj(static_cast<HurricaneObject*>(node), code);
        })));
}
