// Deaths, removals and revivals: the death's bookkeeping (sound, kill
// credit, drops, ether) once per death, the knock-back, the corpse or the
// vanishing, the self-destruct blast of a unit taken off the board, and the
// way back to life.
#include "ember/2d/ActionAnimate.h"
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

constexpr float kBlastReach = 180.0f;
// Inclusive: class 26 can come back, class 27 is refused by reviveUnit.
constexpr std::int32_t kLastRevivableClass = 26;

// Classes whose bodies vanish instead of lying on the board.
bool vanishesAtDeath(const Unit* unit)
{
    // A timed unit vanishes whatever its class. finishDeath asks this before its boss check, so a
    // unit named here gets the smoke, not the boss particle.
    const std::int32_t id = unit->classId;
    return id == 60 || id == 87 || id == 88 || id == kBattleMachineClass || unit->battle.timed;
}

// The body's push at death, by facing.
ember::Vec2 deathPush(std::int32_t facing)
{
    // Offsets from the body's current place: 0 and 1 fall to the right, 2 and 3 to the left.
    // Another facing gives no push, but the action still runs and still leads to finishDeath.
    switch (facing) {
    case 0:
        return {50.0f, 25.0f};
    case 1:
        return {50.0f, -25.0f};
    case 2:
        return {-50.0f, -25.0f};
    case 3:
        return {-50.0f, 25.0f};
    default:
        return {0.0f, 0.0f};
    }
}

const char* deathSound(std::int32_t classId)
{
    // Classes without a case of their own, such as 1, 6 or 15, fall to the soldier's sound, so a
    // new class is heard without an entry here.
    switch (classId) {
    case 2: case 3: case 19:
        return "sound/se_archerDie.wav";
    case 4: case 14: case 20:
        return "sound/se_thiefDie.wav";
    case 5: case 8: case 25:
        return "sound/se_sorcererDie.wav";
    case 7: case 11: case 13:
        return "sound/se_gunnerDie.wav";
    case 9: case 18: case 21:
        return "sound/se_knightDie.wav";
    case 10: case 16:
        return "sound/se_ninjaDie.wav";
    case 12: case 22: case 72: case 80:
        return "sound/se_bossDie1.wav";
    case 17: case 23:
        return "sound/se_healerDie.wav";
    case 24: case 78: case 84:
        return "sound/se_bossDie2.wav";
    case 51: case 87:
        return "sound/se_mobDie1_1.wav";
    case 52:
        return "sound/se_mobDie1_2.wav";
    case 53:
        return "sound/se_mobDie3_1.wav";
    case 54: case 55: case 82:
        return "sound/se_mobDie2_2.wav";
    case 56: case 68: case 81:
        return "sound/se_mobDie2_1.wav";
    case 57:
        return "sound/se_mobDie3_2.wav";
    case 58: case 88:
        return "sound/se_mobDie1_3.wav";
    case 59: case 70: case 77:
        return "sound/se_mobDie4_1.wav";
    case 60:
        return "sound/se_smallBomb02.wav";
    case 61:
        return "sound/se_mobDie5_1.wav";
    case 62:
        return "sound/se_mobDie5_2.wav";
    case 63: case 73:
        return "sound/se_mobDie4_2.wav";
    case 64:
        return "sound/se_mobDie2_3.wav";
    case 65:
        return "sound/se_mobDie5_3.wav";
    case 66: case 67: case 79:
        return "sound/se_bossDie3.wav";
    case 69:
        return "sound/se_smallBomb03.wav";
    case 71: case 76:
        return "sound/se_mobDie4_3.wav";
    case 74: case 75: case 83:
        return "sound/se_bossDie5.wav";
    case 85: case 86: case 89: case 90: case 91: case 92: case 93:
        return "sound/se_bossDie4.wav";
    case 101:
        return "sound/se_smallBomb01.wav";
    default:
        return "sound/se_soldierDie.wav";
    }
}

// Opacity 0 for the body and what shows with it.
void hideUnit(Unit* unit)
{
    // The casts give the list one element type. Parts a unit lacks are null and skipped. Nothing
    // here raises the opacity again: disposeUnit hides units for good, and reviveUnit refuses them
    // as invalid.
    for (ember::Node* node : {static_cast<ember::Node*>(unit->sprite), static_cast<ember::Node*>(unit->selectShadow),
                              static_cast<ember::Node*>(unit->hpBar), static_cast<ember::Node*>(unit->hpBarBack)}) {
        if (node) node->setOpacity(0);
    }
}

} // namespace

void BattleBoard::toDieProcess(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    UnitBattleState& battle = unit->battle;
    // toDamageAction and toSelfDamageAction call this for any hit on a unit already down, so the
    // flag keeps credit, drops and ether to one round per death. A repeated call still restarts
    // the fall below. reviveUnit clears the flag, so the next death counts again.
    if (!battle.deathProcessed) {
        playDeathSound(unit->classId);
        Unit* killer = unit->lastAttacker;
        if (killer && killer->classId <= kLastPlayerClass && killer->side == kSidePlayer) {
            killer->battle.contribution += 10;
            ++killer->killCount;
            showMacroCodeGain(killer);
        }
        if (unit->side == kSideEnemy) {
            dropItemPack(unit->getPosition(), killer && killer->specialSkill == kSpecialLuckyFinds);
        }
        // The skill is the fallen unit's own, and the ether goes to the opposing side: an enemy
        // with ratio 3 brings the player 24, or 48 with the skill.
        const std::int32_t reward = unit->ratio * (unit->specialSkill == kSpecialDoubleKillEther ? 16 : 8);
        if (unit->side == kSideEnemy) {
            playerEther += reward;
            if (reward > 0) host().drawEtherBall(unit->getPosition());
        } else if (unit->side == kSidePlayer) {
            enemyEther += reward;
        }
        battle.deathProcessed = true;
    }

    unit->alive = false;
    clearAllBuffs(unit);
    unit->skillTargets.clear();
    battle.motionState = kMotionDying;
    // The death cuts whatever the unit was doing, so no earlier step (a
    // flinch's return to idle, a second push) runs after it.
    unit->stopAllActions();
    // Without a sprite there is no action to call finishDeath at its end, so it is called
    // directly.
    if (!unit->sprite) {
        finishDeath(unit);
        return;
    }
    // The push lasts 0.1 s at normal speed and is divided by the speed
    // divisor, where the other battle motions are multiplied: a fall at fast
    // speed lingers (0.2 s) and one at slow speed snaps (0.05 s).
    unit->sprite->stopAllActions();
    // Only the sprite is pushed; the unit keeps its position, which finishDeath uses for effects
    // and depth, and reviveUnit sets the sprite back. The callback holds the unit so that the
    // pointer still stands when the push ends, and finishDeath checks there whether it was
    // disposed of meanwhile.
    unit->sprite->runAction(ember::Sequence::create(
        ember::MoveBy::create(0.1f / gameData->battleSpeed, deathPush(unit->facing)),
        ember::CallFunc::create([this, held = Retained<Unit>(unit)] { finishDeath(held.get()); })));
}

void BattleBoard::playDeathSound(std::int32_t classId)
{
    playSound(deathSound(classId));
}

void BattleBoard::finishDeath(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (unit->sprite) unit->sprite->stopAllActions();
    unit->stopAllActions();
    unit->battle.motionState = kMotionDying;
    const ember::Vec2 position = unit->getPosition();

    if (vanishesAtDeath(unit)) {
        showBoardEffect(20002, position, unit->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
        playSound("sound/se_smoke.wav");
        unit->alive = false;
        disposeUnit(unit);
        return;
    }
    const bool boss = isBossClass(unit->classId);
    if (boss) {
        particleFor(*this, "particle/bossKill.plist", position + ember::Vec2(0.0f, 30.0f),
                    static_cast<int>(10000.0f - position.y), ParticleBudget::Capped, 0.3f);
        unit->alive = false;
        // Bosses up to class 93 leave the board here. One above 93 goes on to lie as a corpse,
        // like an ordinary fighter.
        if (unit->classId <= 93) {
            disposeUnit(unit);
            return;
        }
    } else if (unit->battle.mounted && unit->battle.mount && unit->battle.mount->classId == kCastleMachineClass) {
        showBoardEffect(20002, position, unit->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
        playSound("sound/se_smoke.wav");
        removeBuff(unit, kBuffMachineForm);
    }

    // The corpse stays, revivable, until the next wave starts.
    if (unit->sprite) {
        // A unit with no death frames keeps the pose it had and is only darkened.
        if (ember::Animation* death = facingAnimation(unit, kActionDie)) {
            unit->sprite->runAction(ember::Animate::create(death));
        }
        unit->sprite->setColor(ember::Color3B(100, 100, 100));
    }
    // Lower on the board means further in front: at y 300 a corpse gets 500, at y 200 it gets 600.
    // A boss's body lies 80 above that.
    unit->setLocalZOrder(static_cast<int>(800.0f - position.y) + (boss ? 80 : 0));
    updateUnitDepth(unit);
}

void BattleBoard::disposeUnit(Unit* unit)
{
    // Once valid is cleared at the end, a second call returns here, so deadUnits does not take the
    // unit twice.
    if (!unit || !unit->isValid()) return;
    // Cleared before the blast: if a struck enemy falls and sets off its own, that blast skips
    // this unit as no longer alive.
    unit->alive = false;
    if (unit->specialSkill == kSpecialSelfDestruct) {
        // The blast comes from a unit that has just fallen, and still hurts.
        const ember::Vec2 centre = unit->getPosition();
        const std::int32_t power = 2 * unit->attack;
        // Going by index, with the size read on each pass, keeps the loop sound should a hit add
        // units to the list.
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit* enemy = units.at(i);
            if (!enemy->isValid() || !enemy->alive || enemy->side == unit->side) continue;
            // An enemy at exactly 180 is out of reach. Each enemy struck shows its own effect at
            // the centre, so a blast that reaches nobody shows none.
            if (plainDistance(centre, enemy->getPosition()) >= kBlastReach) continue;
            showBoardEffect(20009, centre, 3000, 1.0f, 1.0f, 1.0f, 1);
            hitUnit(unit, enemy, power, 0, Striker::JustFallen);
        }
    }
    // Must come before valid is cleared, since forgetUnit returns at once for an invalid unit and
    // others would keep it as target, owner or last attacker.
    forgetUnit(unit);
    clearAllBuffs(unit);
    hideUnit(unit);
    unit->valid = false;
    deadUnits.pushBack(unit);
}

bool BattleBoard::reviveUnit(Unit* unit)
{
    // Disposed units fail the validity check, so only a corpse still lying on the board can rise.
    // lifeCounter must be at least 1 and is not lowered here.
    if (!unit || !unit->isValid() || unit->alive || unit->classId > kLastRevivableClass || unit->lifeCounter < 1) {
        return false;
    }
    const ember::Vec2 position = unit->getPosition();
    particleFor(*this, "particle/bressEff.plist", position + ember::Vec2(0.0f, 240.0f),
                static_cast<int>(10000.0f - position.y), ParticleBudget::Capped, 0.4f);
    UnitBattleState& battle = unit->battle;
    battle.deathProcessed = false;
    unit->alive = true;
    // Whole-number division: a maxHp of 1000 returns with 333. It is set before updateHpBar, which
    // would otherwise run with the old value.
    unit->hp = unit->maxHp / 3;
    clearAllBuffs(unit);
    battle.active = true;
    // Undoes the push of the fall, which had moved the sprite away from its place on the unit.
    if (unit->sprite) unit->sprite->setPosition(0.0f, 24.0f);
    toIdleAction(unit);
    updateHpBar(unit);
    if (unit->hpBar) unit->hpBar->setVisible(true);
    if (unit->hpBarBack) unit->hpBarBack->setVisible(true);
    // Takes off the grey that finishDeath laid on the corpse.
    unit->resetColor();
    return true;
}

bool BattleBoard::hasRevivableUnit() const
{
    // Looks for a fallen player unit still on the board, but not at lifeCounter, so true does not
    // promise that reviveUnit will succeed.
    for (const Unit* unit : units) {
        if (unit->side == kSidePlayer && unit->classId <= kLastPlayerClass && !unit->alive && unit->isValid()) {
            return true;
        }
    }
    return false;
}

Unit* BattleBoard::findNearestRevivableAlly(Unit* unit) const
{
    Unit* nearest = nullptr;
    // Also the search limit: an ally 10000 or more away is not found, and the result is then null.
    // At equal distances the first in units wins.
    float best = 10000.0f;
    for (Unit* other : units) {
        if (other == unit || other->side != unit->side || other->classId > 97 || other->alive || !other->isValid() ||
            other->battle.summoned || other->battle.timed) {
            continue;
        }
        const float distance = boardDistance(unit->getPosition(), other->getPosition());
        if (distance < best) {
            best = distance;
            nearest = other;
        }
    }
    return nearest;
}
