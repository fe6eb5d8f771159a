// Volleys: one shot, particle or strike at every standing unit of the
// caster's skill target list, in list order, each landing on its own
// target; and the paralysis the shock wave brings.
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "game/battle/behaviour/ShotPoints.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Particles.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"

// The held list keeps its units alive for the whole walk, even if a hit changes the board
// meanwhile. The sound plays once per volley, also when no target was standing.
void BattleBoard::drawFireMultiBall(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    for (const Retained<Unit>& target : holdSkillTargets(caster)) {
        if (isStandingFighter(target.get()))
            flyBall(caster, target.get(), code, "particle/fireBallEff.plist", false);
    }
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

void BattleBoard::drawProminenceBurst(Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isFighter(caster)) return;
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        Unit* target = held.get();
        if (!isStandingFighter(target)) continue;
        // Set before the hit, so the attacker is already known if the hit fells the target.
        target->setLastAttacker(caster);
        // Taken before the hit, so the fire burns where the target stood when it was struck.
        const ember::Vec2 at = target->getPosition();
        particleFor(*this, "particle/prominences.plist", at + ember::Vec2(0.0f, 24.0f),
                    frontDepth(at + ember::Vec2(0.0f, 24.0f)), ParticleBudget::Capped, 1.2f);
        // A hit of its own: no class extras, no knock-back.
        const std::int32_t base = isMagicHit(caster, code) ? caster->magic : caster->attack;
        hitUnit(caster, target, random.amountRoll(base), code);
        addBurnPlace(at, random.uniformInt(2, 5), caster->side, 2, caster->getLevel());
    }
    playSound(smallBombSound(random.uniformInt(0, 2)));
}

// The wave is only for show: damage is not dealt here, and each standing target gets its paralysis
// try at once.
void BattleBoard::drawShockWave(Unit* caster)
{
    if (!isFighter(caster)) return;
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        Unit* target = held.get();
        if (!isStandingFighter(target)) continue;
        // No particle may come back, since the budget is capped; the paralysis and the credit
        // below follow all the same.
        if (ember::Node* wave = spawnParticle(*this, "particle/shock.plist", caster->getPosition(), 10000,
                                              ParticleBudget::Capped)) {
            // The finish must come after the move, or the wave would end before reaching its
            // target. The flight time grows with battleSpeed: a value of 0.5 gives 0.1 seconds.
            wave->runAction(ember::Sequence::create(
                ember::EaseInOut::create(
                    ember::MoveTo::create(0.2f * gameData->battleSpeed, aimPoint(target)), 0.08f),
                particleFinish(*this)));
        }
        // The paralysis does not wait for the wave.
        tryParalysis(target);
        // Credited for each standing target, even when tryParalysis turns it down.
        ++caster->battle.contribution;
    }
}

// Hits each target in turn and adds up the drain, then heals the caster once at the end. When the
// walk stops early, the units already hit stay hit, but the heal and the sound are left out.
void BattleBoard::drawDrainFlames(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    std::int32_t drained = 0;
    for (const Retained<Unit>& held : holdSkillTargets(caster)) {
        Unit* target = held.get();
        // The drain stops at the first unit it cannot reach, heal and all.
        if (!isStandingFighter(target)) return;
        showBoardEffect(20012, target->getPosition() + ember::Vec2(0.0f, 60.0f), caster->getLocalZOrder() + 1,
                        1.0f, 1.0f, 2.0f, 1);
        // The drain has a roll of its own, apart from the damage attackHit deals. The third is
        // rounded down per target: three rolls of 50 give 16 each, 48 in all, not 50.
        drained += random.amountRoll(caster->attack) / 3;
        attackHit(caster, target, code);
    }
    if (drained > 0) healUnit(caster, caster, drained, false);
    playSound("sound/se_flame.wav");
}

void BattleBoard::drawCarpetBombing(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    const ember::Vec2 at = caster->getPosition();
    showBoardEffect(20002, at, caster->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    // All slugs leave from one point, shifted from the caster toward its facing.
    const ember::Vec2 from = at + facingOffset(caster->facing, 35.0f, 30.0f);
    for (const Retained<Unit>& target : holdSkillTargets(caster)) {
        // Nobody aims at what nobody sees.
        if (isStandingFighter(target.get()) && !target->battle.hidden)
            lobSlug(caster, from, target.get(), code);
    }
    playSound("sound/se_meteorBomb.wav");
}

// Every knife starts from the same muzzle point, worked out once before the walk.
void BattleBoard::drawKnifeAround(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster)) return;
    const ember::Vec2 from = muzzlePoint(caster);
    for (const Retained<Unit>& target : holdSkillTargets(caster)) {
        if (isStandingFighter(target.get())) throwKnife(caster, from, target.get(), code);
    }
}

// A shield blocks the paralysis, and one already running is neither renewed nor lengthened. Both
// the buff and the timer are tested, so either alone is enough to refuse.
void BattleBoard::tryParalysis(Unit* unit)
{
    if (!isFighter(unit) || hasBuff(unit, kBuffShield) || hasBuff(unit, kBuffParalysis)) return;
    if (unit->battle.paralysisTimer > 0.0f) return;
    attachBuff(unit, kBuffParalysis, 2);
}
