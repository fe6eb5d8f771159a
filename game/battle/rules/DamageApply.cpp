// Applying a hit: the target's passive reactions (magic block, taunt
// reflection, shield, counter), the status effects some skills inflict, the
// hit points and the reaction, then the hit's sound, spark and marks; and
// the hit routine that computes and applies in one go.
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

constexpr float kBlockFrames = 30.0f;
constexpr float kTauntReach = 180.0f;
constexpr std::int32_t kFirstLargeClass = 89;

// Skills whose hits carry a status effect.
constexpr std::int32_t kPoisonSkill = 2105;
constexpr std::int32_t kStunSkill = 2108;
constexpr std::int32_t kSilenceSkill = 2109;
constexpr std::int32_t kPullSkill = 2161;

// Skills no magic block stops.
bool isUnblockable(std::int32_t kind)
{
    return kind >= 2169 && kind <= 2171;
}

// The tile step in front of a unit by its facing.
ember::Vec2 stepInFront(std::int32_t facing)
{
    switch (facing) {
    case 0:
        return {-60.0f, -30.0f};
    case 1:
        return {-60.0f, 30.0f};
    case 2:
        return {60.0f, 30.0f};
    case 3:
        return {60.0f, -30.0f};
    default:
        return {0.0f, 0.0f};
    }
}

} // namespace

void BattleBoard::hitUnit(Unit* attacker, Unit* target, std::int32_t power, std::int32_t kind, Striker striker)
{
    if (!attacker || !target || !attacker->isValid() || !target->isValid() || target->classId > kLastFighterClass) {
        return;
    }
    target->setLastAttacker(attacker);
    // The target stays in memory through whatever the hit sets off.
    const Retained<Unit> held(target);
    const std::int32_t amount = computeDamage(attacker, target, power, kind);
    if (!hasBuff(target, kBuffShield)) (attacker->side == kSidePlayer ? playerEther : enemyEther) += 2;
    damageUnit(attacker, target, amount, kind, striker);
}

void BattleBoard::damageUnit(Unit* attacker, Unit* target, std::int32_t amount, std::int32_t kind, Striker striker)
{
    if (!attacker || !target || !attacker->isValid() || !target->isValid()) return;
    if (!target->alive || target->classId > kLastFighterClass) return;
    // Only the self-destruct blast hits from a unit that has fallen.
    if (!attacker->alive && striker != Striker::JustFallen) return;
    UnitBattleState& struck = target->battle;
    attacker->battle.lastDamage = amount;

    if (!isUnblockable(kind) && target->specialSkill == kSpecialMagicBlock && struck.blockTimer <= 0.0f &&
        isMagicHit(attacker, kind)) {
        playHitSound();
        struck.blockTimer = kBlockFrames;
        showBoardEffect(20011, target->getPosition() + ember::Vec2(0.0f, 30.0f), target->getLocalZOrder() + 1, 1.0f,
                        1.0f, 1.5f, 1);
        return;
    }

    if ((target->specialSkill == kSpecialTaunt || hasBuff(target, kBuffTaunt)) && attacker->side != target->side &&
        boardDistance(attacker->getPosition(), target->getPosition()) < kTauntReach) {
        attacker->setLastAttacker(target);
        dealTickDamage(attacker, random.amountRoll(0.25 * amount), kind);
    }

    const bool large = target->classId >= kFirstLargeClass;
    switch (kind) {
    case kPoisonSkill:
        attachBuff(target, kBuffPoison, 5);
        ++attacker->battle.contribution;
        playSound("sound/se_poison.wav");
        break;
    case kStunSkill:
    case kSilenceSkill:
        // Large monsters shake it off three times in four.
        if (!large || random.uniformInt(0, 3) == 0) {
            attachBuff(target, kind == kStunSkill ? kBuffStun : kBuffCannotAct, 5);
            ++attacker->battle.contribution;
        }
        break;
    case kGravitySkill:
        attachBuff(target, kBuffStun, 5);
        ++attacker->battle.contribution;
        break;
    case kPullSkill: {
        target->stopAllActions();
        struck.motionState = kMotionWalk;
        const ember::Vec2 end = attacker->getPosition() + stepInFront(attacker->facing);
        target->runAction(ember::Sequence::create(
            ember::MoveTo::create(0.2f * gameData->battleSpeed, end),
            ember::CallFunc::create([this, puller = Retained<Unit>(attacker), pulled = Retained<Unit>(target)] {
                finishPull(puller.get(), pulled.get());
            })));
        break;
    }
    default:
        break;
    }

    if (hasBuff(target, kBuffShield) && struck.shieldPoints >= 1) {
        // The shield takes the whole hit, however large, and then breaks.
        struck.shieldPoints -= amount;
        if (struck.shieldPoints <= 0) removeBuff(target, kBuffShield);
        if (liveParticleCount < kParticleBudget) {
            const ember::Vec2 position = target->getPosition();
            particleFor(*this, "particle/protectBreak.plist", position, static_cast<int>(10000.0f - position.y),
                        ParticleBudget::Uncapped, 0.5f);
            playHitSound();
        }
        return;
    }

    // A melee attack on a counter is answered with half of it, unless the
    // taunt's reflection has felled the attacker already.
    if (kind == kBasicAttack && attacker->range == 1 && attacker->side != target->side && attacker->alive &&
        (hasBuff(target, kBuffCounter) || target->specialSkill == kSpecialCounter)) {
        directDamage(attacker, amount / 2);
    }

    if (amount >= 1) target->setLastAttacker(attacker);
    if (target->alive && struck.disabledKind == 1 && target->hp > amount) {
        // A frozen unit that survives wakes without flinching.
        struck.disabledKind = 2;
        if (target->sprite) target->sprite->stopAllActions();
        target->takeDamage(amount);
        updateUnitDepth(target);
    } else {
        target->takeDamage(amount);
        if (target->lastAttacker && target->lastAttacker != target) {
            toDamageAction(target);
        } else if (!target->alive) {
            // Felled with nobody else to react to: it still dies.
            toDieProcess(target);
        }
    }

    playHitSound();
    const ember::Vec2 position = target->getPosition();
    const float side = position.y > attacker->getPosition().y ? 1.0f : -1.0f;
    showHitSpark(position, static_cast<std::int32_t>(3000.0f - position.y + side));
    if (target->classId != kTurretClassId) showHitMarks(target, amount);
}

void BattleBoard::finishPull(Unit* attacker, Unit* target)
{
    // Either may have left the board during the pull. A pulled unit that
    // has fallen still rolls and credits its puller; the stun itself takes
    // no hold on the fallen.
    if (!target || !target->isValid()) return;
    if (target->classId >= kFirstLargeClass && random.uniformInt(0, 3) != 0) return;
    attachBuff(target, kBuffStun, 2);
    if (attacker && attacker->isValid()) ++attacker->battle.contribution;
}
