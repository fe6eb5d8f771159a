// How a unit carries out the action it chose: attack when the target is in
// reach and the charge is full, walk toward it (or away, when too close)
// otherwise; go home; walk up to the target; or pay for a skill and hand it
// to its choreography. Also the reach of weapons and skills.
#include <algorithm>

#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"
#include "game/model/MacroCodes.h"
#include "game/model/SkillTable.h"

namespace {

constexpr std::int32_t kWarpStrike = 2142;
// Weapons of these kinds reach this much further.
constexpr float kLongWeaponReach = 36.0f;
// The alchemist waits for a full bottle between throws.
constexpr std::int32_t kAlchemistClass = 11;
constexpr float kAlchemistCharge = 70.0f;
// Frames of each shared cooldown group after a cast, for both sides.
constexpr float kSharedCooldownFrames[kSharedCooldownCount] = {120.0f, 240.0f, 300.0f, 180.0f, 120.0f};

bool isLongWeapon(std::int32_t kind)
{
    return kind == 3 || kind == 4 || kind == 5 || kind == 8 || kind == 9 || kind == 10;
}

// The closest a class fights from: archers and cannoneers step back from a
// target that stands too near.
float minimumAttackDistance(std::int32_t classId)
{
    if (classId == 2) return 90.0f;
    if (classId == 13) return 270.0f;
    return 0.0f;
}

// Frames of charge before the next basic attack: faster units wait less.
float attackChargeNeeded(const Unit* unit)
{
    if (unit->classId == kAlchemistClass) return kAlchemistCharge;
    return static_cast<float>(15 - std::min(unit->currentSpeed, 12));
}

bool isWalking(const Unit* unit)
{
    return unit->battle.motionState == kMotionWalk;
}

// The step's usual end: a walking unit whose target has gone stops; the unit
// decides again.
void decideAgain(BattleBoard& board, Unit* unit)
{
    const Unit* target = unit->battle.target;
    if ((!target || !target->isValid()) && isWalking(unit)) board.toIdleAction(unit);
    unit->battle.actionPhase = kPhaseDecide;
}

} // namespace

void BattleBoard::runUnitAction(Unit* unit)
{
    if (state != kBoardFighting || !unit || !unit->isValid() || !unit->alive) return;
    UnitBattleState& battle = unit->battle;
    if (!battle.target || !battle.target->isValid()) {
        toIdleAction(unit);
        battle.actionPhase = kPhaseDecide;
        return;
    }
    const int slot = std::clamp(battle.macroSlot, 0, kMacroSlotCount - 1);
    const std::int32_t code = unit->macroActions[slot];
    if (code == kBasicAttack) {
        runAttackStep(unit, slot);
    } else if (code == kGoHome || code == kApproach) {
        const ember::Vec2 goal = code == kGoHome ? battle.approachPoint : battle.target->getPosition();
        if (boardDistance(unit->getPosition(), goal) >= kArrivedDistance) {
            if (!isWalking(unit) && !hasBuff(unit, kBuffStun)) toMoveAction(unit);
        } else if (code == kApproach) {
            decideAgain(*this, unit);
        } else {
            battle.actionPhase = kPhaseDecide;
        }
    } else if (code >= kFirstSkillAction) {
        runSkillStep(unit, slot, code);
    }
    // The link (2004) never reaches the step; other codes change nothing.
}

void BattleBoard::runAttackStep(Unit* unit, int slot)
{
    UnitBattleState& battle = unit->battle;
    Unit* target = battle.target;
    if (!target->alive) {
        decideAgain(*this, unit);
        return;
    }
    if (target == unit) {
        target = findNearestUnit(unit, false, false);
        battle.target = target;
        // Nobody to turn to: the step tries again next frame.
        if (!target) return;
    }
    const float distance = boardDistance(unit->getPosition(), target->getPosition());
    if (unit->classId == kTurretClassId) {
        // A turret never walks: out of range it waits.
        if (distance > static_cast<float>(unit->range) * kTileReach) return;
        if (battle.charge < attackChargeNeeded(unit)) return;
        battle.actionPhase = kPhaseBusy;
        toAttackTurretAction(unit);
        ++battle.actionCount;
        battle.slotUsed[slot] = true;
        return;
    }
    const bool inReach = target->classId <= kLastFighterClass && distance >= minimumAttackDistance(unit->classId) &&
                         distance <= getAttackRange(unit, 0) && !findBlockingUnit(unit);
    if (inReach && battle.charge >= attackChargeNeeded(unit) && !hasBuff(unit, kBuffCannotAct)) {
        battle.actionPhase = kPhaseBusy;
        toAttackAction(unit, kBasicAttack);
        ++battle.actionCount;
        return;
    }
    if (!isWalking(unit) && !hasBuff(unit, kBuffStun)) {
        toMoveAction(unit);
        return;
    }
    decideAgain(*this, unit);
}

void BattleBoard::runSkillStep(Unit* unit, int slot, std::int32_t code)
{
    UnitBattleState& battle = unit->battle;
    const SkillInfo& info = skillRule(code);
    if (!info.invalid && battle.target == unit && info.needsTarget) {
        battle.target = findNearestUnit(unit, false);
        if (!battle.target) return;
    }
    Unit* target = battle.target;
    // An unlisted skill is never cast, nor is a skill aimed at a board
    // object.
    if (info.invalid || target->classId > kLastFighterClass) {
        if (target->classId > kLastFighterClass && isWalking(unit)) toIdleAction(unit);
        battle.actionPhase = kPhaseDecide;
        return;
    }
    const float distance = target == unit ? 0.0f : boardDistance(unit->getPosition(), target->getPosition());
    std::int32_t& pool = unit->side == kSidePlayer ? playerEther : enemyEther;
    const bool sharedReady = info.cooldownSlot == kNoCooldownSlot || info.cooldownSlot < 0 ||
                             info.cooldownSlot >= kSharedCooldownCount || sharedCooldowns[info.cooldownSlot] <= 0.0f;
    const bool castable = info.etherCost <= pool && distance <= getSkillRange(unit) && sharedReady &&
                          !findBlockingUnit(unit) &&
                          battle.charge >= 2.0f * static_cast<float>(std::min(unit->currentSpeed, 12)) &&
                          !hasBuff(unit, kBuffCannotAct) && selectSkillTargets(unit);
    if (!castable) {
        if (!isWalking(unit) && !hasBuff(unit, kBuffStun)) {
            toMoveAction(unit);
        } else {
            decideAgain(*this, unit);
        }
        return;
    }
    pool -= info.etherCost;
    battle.actionPhase = kPhaseBusy;
    // Dearer skills rest longer; every slot holding the skill rests alike.
    const float rest = info.etherCost < 1 ? 100.0f : static_cast<float>(info.etherCost) * 15.75f + 500.0f;
    for (int other = 0; other < kMacroSlotCount; ++other) {
        if (other == slot || unit->macroActions[other] == code) {
            battle.slotCooldown[other] = rest;
            battle.slotCooldownFull[other] = rest;
        }
    }
    showSkillName(unit);
    if (code == kWarpStrike) {
        toWarpAttack(unit, code);
    } else {
        toSkillAction(unit, unit->currentAction);
    }
    ++battle.actionCount;
    battle.slotUsed[slot] = true;
    if (info.cooldownSlot >= 0 && info.cooldownSlot < kSharedCooldownCount) {
        sharedCooldowns[info.cooldownSlot] = kSharedCooldownFrames[info.cooldownSlot];
    }
}

float BattleBoard::getAttackRange(Unit* unit, int extra)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return 0.0f;
    std::int32_t kind = unit->weaponType;
    if (unit->currentAction >= kFirstSkillId) {
        const SkillInfo& info = skillRule(unit->currentAction);
        kind = info.invalid ? 0 : info.attackKind == kCasterAttackKind ? unit->weaponType : info.attackKind;
    }
    const float reach = static_cast<float>(unit->range) * kTileReach + static_cast<float>(extra);
    return isLongWeapon(kind) ? reach + kLongWeaponReach : reach;
}

float BattleBoard::getSkillRange(Unit* unit)
{
    if (!unit) return 0.0f;
    const float range = skillRule(unit->currentAction).range;
    if (range == kBasicAttackReach) return getAttackRange(unit, 0);
    if (range == kBasicAttackReachPlus2) return getAttackRange(unit, 2);
    return range;
}

Unit* BattleBoard::findBlockingUnit(Unit* unit) const
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return nullptr;
    return firstUnitInBox(unit->getPosition(), unit);
}
