// What a unit does after it was hurt or healed: the hit reaction with an
// attacker (turn, flinch, knock-back) and without one, the destruction of
// a turret, the red flash of bosses; damage without a reacting attacker,
// heals with their credit, and regeneration.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Particles.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// Back to the idle pose once a step is done (the unit held meanwhile).
ember::CallFunc* thenIdle(BattleBoard* board, Unit* unit)
{
    return ember::CallFunc::create([board, held = Retained<Unit>(unit)] { board->toIdleAction(held.get()); });
}

// The hurt pose once (a wait of nothing where it has no frames).
ember::FiniteTimeAction* hurtOnce(BattleBoard* board, Unit* unit)
{
    ember::Animation* hurt = board->facingAnimation(unit, kActionDamage);
    return hurt ? static_cast<ember::FiniteTimeAction*>(ember::Animate::create(hurt)) : ember::DelayTime::create(0.0f);
}

void destroyTurret(BattleBoard* board, Unit* turret)
{
    turret->alive = false;
    board->showBoardEffect(20002, turret->getPosition(), turret->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    board->playSound("sound/se_smoke.wav");
    board->disposeUnit(turret);
    board->turretCount = std::max(board->turretCount - 1, 0);
}

void flashRed(BattleBoard* board, Unit* boss)
{
    boss->sprite->runAction(ember::Sequence::create(ember::TintTo::create(0.12f, 255, 0, 0),
                                                    ember::TintTo::create(0.12f, 255, 255, 255),
                                                    thenIdle(board, boss)));
    boss->battle.actionPhase = kPhaseDecide;
}

// What every reaction begins with: the hit pose's state; a turret goes and
// a boss flashes, which is all they do (true); others lose their smoke.
bool reactsOnlyAsTurretOrBoss(BattleBoard* board, Unit* unit, std::int32_t lastFlashingClass)
{
    unit->battle.motionState = kMotionHit;
    if (unit->classId == kTurretClassId) {
        destroyTurret(board, unit);
        return true;
    }
    if (unit->classId >= 89 && unit->classId <= lastFlashingClass) {
        flashRed(board, unit);
        return true;
    }
    if (unit->battle.hidden && board->hasBuff(unit, kBuffInvisible)) board->removeBuff(unit, kBuffInvisible);
    return false;
}

} // namespace

void BattleBoard::toDamageAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (!unit->alive) {
        toDieProcess(unit);
        return;
    }
    Unit* attacker = unit->lastAttacker;
    if (!attacker || !attacker->isValid() || attacker->classId > kLastFighterClass || !unit->sprite) return;
    UnitBattleState& battle = unit->battle;
    const std::int32_t motion = battle.motionState;
    // Busy units take the hit without a reaction, and so do the steadfast.
    if ((motion == kMotionAttack || motion == kMotionHit || motion == kMotionCast) && battle.disabledKind == 0) return;
    if (unit->specialSkill == kSpecialCounter || unit->specialSkill == kSpecialTaunt || hasBuff(unit, kBuffCounter) ||
        hasBuff(unit, kBuffTaunt)) {
        return;
    }
    if (reactsOnlyAsTurretOrBoss(this, unit, 94)) return;
    unit->sprite->stopAllActions();
    unit->resetColor();
    unit->setDirectionToward(attacker->getPosition());
    if (battle.disabledKind == 4) {
        battle.disabledKind = 0;
        const ember::Vec2 point = getKnockBackPoint(attacker->getPosition(), unit->getPosition());
        unit->sprite->runAction(hurtOnce(this, unit));
        unit->runAction(ember::Sequence::create(ember::MoveTo::create(0.1f * gameData->battleSpeed, point),
                                                thenIdle(this, unit)));
    } else {
        unit->sprite->runAction(ember::Sequence::create(hurtOnce(this, unit), thenIdle(this, unit)));
    }
    battle.actionPhase = kPhaseDecide;
}

void BattleBoard::toSelfDamageAction(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (!unit->alive) {
        toDieProcess(unit);
        return;
    }
    UnitBattleState& battle = unit->battle;
    const std::int32_t motion = battle.motionState;
    if ((motion != kMotionIdle && motion != kMotionWalk && motion != kMotionDying) || !unit->sprite) return;
    unit->sprite->stopAllActions();
    if (reactsOnlyAsTurretOrBoss(this, unit, 93)) return;
    unit->sprite->runAction(ember::Sequence::create(hurtOnce(this, unit), thenIdle(this, unit)));
    battle.actionPhase = kPhaseDecide;
}

ember::Vec2 BattleBoard::getKnockBackPoint(const ember::Vec2& from, const ember::Vec2& to) const
{
    if (from.equals(to)) return from;
    // 360 beyond the struck unit on the line from the attacker.
    const float distance = boardDistance(from, to);
    return clampPushPoint(from, to, (distance + 360.0f) / distance);
}

void BattleBoard::dealTickDamage(Unit* unit, std::int32_t amount, std::int32_t)
{
    if (!unit || !unit->isValid() || !unit->alive || unit->classId > kLastFighterClass) return;
    (unit->side == kSidePlayer ? playerEther : enemyEther) += 1;
    directDamage(unit, amount);
}

void BattleBoard::healUnit(Unit* healer, Unit* target, std::int32_t amount, bool credit)
{
    if (!healer || !target || !healer->isValid() || !target->isValid() || !healer->alive) return;
    const std::int32_t heal = amount == INT32_MIN ? INT32_MAX : std::abs(amount);
    // The credit reads the room left before the heal, so a heal that tops a
    // unit up counts what it filled (read after, it would count nothing).
    const std::int64_t room = std::int64_t{target->maxHp} - target->hp;
    applyHeal(target, -heal);
    if (!credit || target->maxHp <= 0) return;
    const std::int64_t filled = std::min<std::int64_t>(heal, room);
    if (filled < 1) return;
    const double share = static_cast<double>(filled) / static_cast<double>(target->maxHp) * 100.0;
    healer->battle.contribution += std::min(static_cast<std::int32_t>(share), 10);
}

void BattleBoard::scheduleRegeneration(Unit* unit)
{
    if (unit->specialSkill != kSpecialRegeneration || hasBuff(unit, kBuffPoison) || !unit->alive ||
        !unit->battle.active || unit->hp >= unit->maxHp) {
        return;
    }
    ember::Node* particle =
        startParticle("particle/healingEffect.plist", unit->getPosition() + ember::Vec2(0.0f, 30.0f), 5000, true);
    particle->runAction(ember::Sequence::create(
        ember::DelayTime::create(0.25f), particleFinish(*this),
        ember::CallFunc::create([this, held = Retained<Unit>(unit)] { regenerateUnit(held.get()); })));
}

void BattleBoard::regenerateUnit(Unit* unit)
{
    // A unit taken off the board meanwhile is skipped.
    if (!unit || !unit->isValid()) return;
    unit->lastAttacker = unit;
    if (!unit->alive) return;
    const std::int32_t base = std::min(unit->maxHp / 120, 20000);
    healUnit(unit, unit, random.healRoll(base), false);
}
